#pragma once

#include <QObject>

// The signals by which a session or a terminal asks a program to end
// (SIGTERM, SIGHUP, SIGINT), delivered through the event loop, so that the
// program can end the way closing its window ends it instead of dying where
// it stands. A Wayland desktop has no session manager of the X kind: it ends
// its programs with SIGTERM.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    void takeSignal();
};
