/*
 * Keeps one call in the event queue that requeues itself and compares the clock with its previous
 * run.
 */
#include "StallMeter.h"

#include <algorithm>

StallMeter::StallMeter(QObject *parent)
    : QObject(parent)
{ }

void StallMeter::start()
{
    m_longestNs = 0;
    m_clock.start();
    m_lastNs = 0;
    // Calling start() again while running resets the figures without queueing a second call.
    if (!m_running) {
        m_running = true;
        QMetaObject::invokeMethod(this, &StallMeter::tick, Qt::QueuedConnection);
    }
}

void StallMeter::stop()
{
    // The gap still open counts too: runs at 2 and 5 ms and a stop at 12 give 7 ms.
    const qint64 now = m_clock.nsecsElapsed();
    m_longestNs = std::max(m_longestNs, now - m_lastNs);
    m_running = false;
}

void StallMeter::tick()
{
    if (!m_running)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    m_longestNs = std::max(m_longestNs, now - m_lastNs);
    m_lastNs = now;
    QMetaObject::invokeMethod(this, &StallMeter::tick, Qt::QueuedConnection);
}
