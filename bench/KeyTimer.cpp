/*
 * Times a key by sending it synchronously, forcing the resulting events and drawing through, and
 * then reading the clock. An event filter on the target counts its paint events, and comparing the
 * count before and after tells whether the key drew anything. The target must outlive the timer,
 * whose destructor removes the filter from it.
 */
#include "KeyTimer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Returns once the X server has handled every request sent before.
void syncWithServer()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return; // not on X: nothing more to wait for
    xcb_connection_t *connection = x11->connection();
    // The focus itself is of no interest: waiting for a reply is what makes this a barrier.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void drawPending()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    syncWithServer();
}

} // namespace

KeyTimer::KeyTimer(QWidget *target)
    : m_target(target)
{
    m_target->installEventFilter(this);
}

KeyTimer::~KeyTimer() { m_target->removeEventFilter(this); }

bool KeyTimer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::Paint)
        ++m_paints;
    // The event is only counted; returning true would keep the widget from painting.
    return false;
}

template <typename SendKey>
KeyTimer::Timing KeyTimer::timed(SendKey sendKey)
{
    const int paintsBefore = m_paints;
    QElapsedTimer clock;
    clock.start();
    sendKey();
    drawPending();
    // The clock is read after drawPending(), so drawing counts: 4,200,000 ns gives 4.2 ms.
    return {clock.nsecsElapsed() / 1e6, m_paints != paintsBefore};
}

KeyTimer::Timing KeyTimer::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return timed([&] { QTest::keyClick(m_target, key, modifiers); });
}

KeyTimer::Timing KeyTimer::type(char letter)
{
    return timed([&] { QTest::keyClick(m_target, letter); });
}

void KeyTimer::settle() { drawPending(); }
