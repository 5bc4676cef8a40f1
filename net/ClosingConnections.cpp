#include "net/ClosingConnections.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "net/StreamConnection.h"

ClosingConnections::ClosingConnections(QObject *parent)
    : QObject(parent)
{ }

void ClosingConnections::close(StreamConnection *connection)
{
    connection->setParent(this);
    connection->close();
}

qint64 ClosingConnections::bytesStillGoingOut() const
{
    qint64 bytes = 0;
    for (StreamConnection *connection : connections())
        if (connection->isDelivering())
            bytes += connection->outstanding();
    return bytes;
}

qint64 ClosingConnections::finish(int limitMs)
{
    qint64 undelivered = 0;
    // Waits in an event loop of its own until the last close is told or the
    // limit passes: a timed processEvents() would not wait for events but spin.
    QEventLoop loop;
    for (StreamConnection *connection : connections())
        connect(connection, &StreamConnection::closeFinished, &loop, [&](qint64 bytes) {
            undelivered += bytes;
            if (!anyCloseUntold())
                loop.quit();
        });
    if (limitMs > 0 && anyCloseUntold()) {
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Past the limit what is left is cut with a reset, so its peer sees the
    // cut; one that has delivered all and waits for its peer's close just closes.
    for (StreamConnection *connection : connections()) {
        if (!connection->hasToldClose())
            undelivered += connection->outstanding();
        delete connection;
    }
    return undelivered;
}

void ClosingConnections::cut()
{
    for (StreamConnection *connection : connections())
        if (connection->isDelivering())
            connection->giveUp();
}

QList<StreamConnection *> ClosingConnections::connections() const
{
    return findChildren<StreamConnection *>(Qt::FindDirectChildrenOnly);
}

bool ClosingConnections::anyCloseUntold() const
{
    const auto all = connections();
    return std::any_of(all.begin(), all.end(), [](StreamConnection *c) { return !c->hasToldClose(); });
}
