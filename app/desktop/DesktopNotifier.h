#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDBusPendingCallWatcher;
class QWidget;

// A desktop notification for text that arrives while the window is in the
// background, through the freedesktop notification service on the bus.
//
// It shows the newest line that arrived, as the chat log shows it, in one
// notification that later arrivals update rather than a stack. The
// notification closes when the window becomes active, and a click on it
// brings the window to the front with the keyboard focus: through its default
// action, with the activation token the server may send for it, or, where the
// server is GNOME Shell, by the shell itself. With no service on
// the bus nothing happens and nothing is reported. Every call is
// asynchronous: a slow or hung service never holds up the window. The bus is
// connected to when there is first something to show, not when the window
// is made: connecting waits for the bus to answer.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    // The longest body shown, in characters; a longer line is shortened.
    static constexpr int LongestBody = 200;

    // connectBus: how to reach the bus, asked once, when it is first needed.
    explicit DesktopNotifier(QWidget *window,
                             std::function<QDBusConnection()> connectBus = &QDBusConnection::sessionBus);

    // Takes what arrived from the peer, in the pieces it came in; while the
    // window is not active, its newest line goes into the notification.
    void textArrived(const QString &text);

    // The body that a notification shows for a line: its characters as the
    // chat log shows them, shortened past LongestBody.
    static QString shownBody(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Service { Unknown, Asking, Known, Absent };

    // Whether the bus is there, connecting to it the first time.
    bool busConnected();
    void askCapabilities();
    void onCapabilitiesAnswered(QDBusPendingCallWatcher *call);
    void onServerInformationAnswered(QDBusPendingCallWatcher *call);
    void sendPending();
    void onNotifyAnswered(QDBusPendingCallWatcher *call);
    void close();
    void onActivationToken(uint id, const QString &token);
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);
    void onServiceOwnerChanged();
    void bringWindowToFront();

    QWidget *m_window;
    std::function<QDBusConnection()> m_connectBus; // empty once asked
    QDBusConnection m_bus{QString()};
    Service m_service = Service::Unknown;
    // The question about the service now on the bus; an answer to an older
    // one, asked of a service that has since gone or come, is let go.
    const QDBusPendingCallWatcher *m_asking = nullptr;
    bool m_bodyMarkup = false; // the server reads markup in the body
    bool m_serverActivates = false; // the server brings the window forward itself, given no default action
    uint m_id = 0; // the server's id of the notification shown; 0: none
    bool m_notifying = false; // a Notify call is on its way: its id is not known yet
    bool m_closeWanted = false; // close the notification once its id is known
    QList<uint> m_closedMeanwhile; // ids closed while a Notify call was on its way
    QString m_pendingBody; // the newest body, not yet sent
    QString m_activationToken; // the server's token for the action that comes next
    QString m_unfinishedLine; // the start of a line whose end has not arrived yet
};
