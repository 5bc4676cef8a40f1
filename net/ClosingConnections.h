#pragma once

#include <QList>
#include <QObject>

class StreamConnection;

// The connections closed on this side, each held here apart from the
// component that closed it until it has delivered what was sent before the
// close or given up; one that has delivered stays until its peer closes too.
// How long they may go on is their holder's life: destroyed, it resets those
// still delivering and closes the others.
class ClosingConnections : public QObject
{
    Q_OBJECT

public:
    explicit ClosingConnections(QObject *parent = nullptr);

    // Takes the connection and closes it from this side.
    void close(StreamConnection *connection);

    // Bytes that the connections here are still delivering.
    qint64 bytesStillGoingOut() const;

    // For the program's end: runs the event loop until every connection here
    // has delivered or given up, at most limitMs; then resets those still
    // delivering and closes the others. Returns the bytes not delivered.
    qint64 finish(int limitMs);
    // Resets at once every connection here that is still delivering; each
    // tells its closeFinished, which ends finish.
    void cut();

private:
    QList<StreamConnection *> connections() const;
    bool anyCloseUntold() const;
};
