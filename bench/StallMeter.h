#pragma once

#include <QElapsedTimer>
#include <QObject>

// Measures how long the event loop goes without coming back to its queue: a
// queued call that queues itself again each time it runs, and notes the
// longest gap between two of its runs. An input event that arrived at the
// worst moment waited that long. (A timer would not do: Qt lets timers wait
// while other events keep coming, so their gaps overstate the stalls.)
// While it runs the loop never sleeps, so it takes one core.
class StallMeter : public QObject
{
    Q_OBJECT

public:
    explicit StallMeter(QObject *parent = nullptr);

    void start();
    void stop();
    // The longest gap between two runs, in ms.
    double longestStallMs() const { return m_longestNs / 1e6; }

private:
    void tick();

    QElapsedTimer m_clock;
    bool m_running = false;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};
