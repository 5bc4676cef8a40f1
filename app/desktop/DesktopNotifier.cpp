#include "app/desktop/DesktopNotifier.h"

#include <QDBusAbstractInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <QVariantMap>
#include <QWidget>

#include "app/controls/log/LogStore.h"
#include "app/desktop/ActivationToken.h"

// The freedesktop notification service, by the names it is known by on the bus.
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
const QString kBodyMarkup = QStringLiteral("body-markup");
const QString kCategory = QStringLiteral("im.received");
constexpr int kServerDefaultTimeout = -1;
// GNOME Shell, by the name it gives as a notification server.
const QString kGnomeShell = QStringLiteral("gnome-shell");

// The service's signals, from whichever connection sends them: no owner of
// the name is looked up, since that would be a call that waits.
class NotificationSignals : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    NotificationSignals(const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(QString(), kPath, kInterface.toLatin1().constData(), bus, parent)
    { }

signals:
    void ActivationToken(uint id, const QString &token);
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// The body as text that a server which reads markup shows literally.
QString escapedForMarkup(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        if (c == u'&')
            escaped += QLatin1String("&amp;");
        else if (c == u'<')
            escaped += QLatin1String("&lt;");
        else if (c == u'>')
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

// Where the newest line of text that is not empty starts and ends; both -1
// when text holds nothing but line ends.
std::pair<qsizetype, qsizetype> newestLine(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && LogStore::endsLine(text.at(end - 1)))
        --end;
    if (end == 0)
        return {-1, -1};
    qsizetype start = end;
    while (start > 0 && !LogStore::endsLine(text.at(start - 1)))
        --start;
    return {start, end};
}

} // namespace

DesktopNotifier::DesktopNotifier(QWidget *window, std::function<QDBusConnection()> connectBus)
    : QObject(window),
      m_window(window),
      m_connectBus(std::move(connectBus))
{
    m_window->installEventFilter(this);
}

bool DesktopNotifier::busConnected()
{
    if (!m_connectBus)
        return m_bus.isConnected();
    m_bus = m_connectBus();
    m_connectBus = nullptr;
    if (!m_bus.isConnected()) {
        m_service = Service::Absent;
        return false;
    }
    auto *serviceWatcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopNotifier::onServiceOwnerChanged);
    auto *notifications = new NotificationSignals(m_bus, this);
    connect(notifications, &NotificationSignals::ActivationToken, this, &DesktopNotifier::onActivationToken);
    connect(notifications, &NotificationSignals::ActionInvoked, this, &DesktopNotifier::onActionInvoked);
    connect(notifications, &NotificationSignals::NotificationClosed, this, &DesktopNotifier::onNotificationClosed);
    return true;
}

void DesktopNotifier::textArrived(const QString &text)
{
    // Without a bus, nothing will ever be shown.
    if (text.isEmpty() || (!m_connectBus && !m_bus.isConnected()))
        return;
    // The line that this text ends, and the start of the next if it has no
    // end yet. A line that is still open counts as the newest.
    // Past the longest body, more of a line changes nothing that is shown.
    constexpr qsizetype kept = LongestBody + 1;
    QString line;
    const auto [start, end] = newestLine(text);
    if (start < 0) {
        line = m_unfinishedLine; // only line ends: the open line has ended
        m_unfinishedLine.clear();
    } else {
        if (start == 0)
            line = m_unfinishedLine;
        line += QStringView(text).mid(start, qBound<qsizetype>(0, kept - line.size(), end - start));
        if (end == text.size())
            m_unfinishedLine = line;
        else
            m_unfinishedLine.clear();
    }
    if (line.isEmpty() || m_window->isActiveWindow() || !busConnected())
        return;
    m_pendingBody = shownBody(line);
    sendPending();
}

QString DesktopNotifier::shownBody(const QString &line)
{
    QString shown;
    shown.reserve(line.size());
    for (QChar c : line)
        shown += LogStore::shownCharacter(c);
    if (shown.size() <= LongestBody)
        return shown;
    // Cut between two characters as the reader sees them, at a blank if one
    // is near, and say that there is more.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown);
    characters.setPosition(LongestBody - 1);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    qsizetype cut = qMax<qsizetype>(characters.position(), 1);
    const qsizetype blank = shown.lastIndexOf(u' ', cut);
    if (blank > cut * 4 / 5)
        cut = blank;
    shown.truncate(cut);
    while (shown.endsWith(u' '))
        shown.chop(1);
    return shown + QChar(0x2026); // …
}

bool DesktopNotifier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        close();
    return QObject::eventFilter(watched, event);
}

void DesktopNotifier::askCapabilities()
{
    m_service = Service::Asking;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(serviceCall(QStringLiteral("GetCapabilities"))), this);
    m_asking = call;
    connect(call, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::onCapabilitiesAnswered);
}

void DesktopNotifier::onCapabilitiesAnswered(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    if (call != m_asking)
        return;
    const QDBusPendingReply<QStringList> reply = *call;
    if (reply.isError()) {
        m_asking = nullptr;
        // No service, or none that answers: asked again once one appears.
        m_service = Service::Absent;
        m_pendingBody.clear();
        return;
    }
    m_bodyMarkup = reply.value().contains(kBodyMarkup);
    auto *information =
        new QDBusPendingCallWatcher(m_bus.asyncCall(serviceCall(QStringLiteral("GetServerInformation"))), this);
    m_asking = information;
    connect(information, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::onServerInformationAnswered);
}

void DesktopNotifier::onServerInformationAnswered(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    if (call != m_asking)
        return;
    m_asking = nullptr;
    const QDBusPendingReply<QString, QString, QString, QString> reply = *call;
    // GNOME Shell passes a click on a notification with a default action on
    // to its program, and sends no activation token with it, so on Wayland
    // the window cannot come forward by itself; given none, the shell brings
    // forward the window of the program that the notification is from. Not
    // on X11, where the window can, and where the shell, which counts a
    // program without a task bar entry as not running, would start another.
    m_serverActivates = !reply.isError() && reply.argumentAt<0>() == kGnomeShell
                        && QGuiApplication::platformName() == QLatin1String("wayland");
    m_service = Service::Known;
    sendPending();
}

void DesktopNotifier::sendPending()
{
    if (m_pendingBody.isEmpty() || m_notifying)
        return;
    switch (m_service) {
    case Service::Unknown: askCapabilities(); return;
    case Service::Asking: return;
    case Service::Absent: m_pendingBody.clear(); return;
    case Service::Known: break;
    }
    const QString desktopEntry = QGuiApplication::desktopFileName();
    QVariantMap hints{{QStringLiteral("category"), kCategory}};
    if (!desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    QDBusMessage notify = serviceCall(QStringLiteral("Notify"));
    notify << QGuiApplication::applicationDisplayName() << m_id << desktopEntry
           << QGuiApplication::applicationDisplayName()
           << (m_bodyMarkup ? escapedForMarkup(m_pendingBody) : m_pendingBody)
           << (m_serverActivates ? QStringList() : QStringList{kDefaultAction, tr("Show")}) << hints
           << kServerDefaultTimeout;
    m_pendingBody.clear();
    m_notifying = true;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::onNotifyAnswered);
}

void DesktopNotifier::onNotifyAnswered(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    m_notifying = false;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        m_closedMeanwhile.clear();
        m_service = Service::Absent;
        m_id = 0;
        m_pendingBody.clear();
        m_closeWanted = false;
        return;
    }
    m_id = reply.value();
    // Closed before its id was known here: the next line shows a new one.
    if (m_closedMeanwhile.contains(m_id))
        m_id = 0;
    m_closedMeanwhile.clear();
    if (m_closeWanted)
        close();
    else
        sendPending(); // what arrived meanwhile updates it at once
}

void DesktopNotifier::close()
{
    m_pendingBody.clear();
    if (m_notifying) {
        m_closeWanted = true;
        return;
    }
    m_closeWanted = false;
    if (m_id == 0)
        return;
    QDBusMessage closing = serviceCall(QStringLiteral("CloseNotification"));
    closing << m_id;
    // A service that has gone is not started again only to close it.
    closing.setAutoStartService(false);
    m_bus.send(closing);
    m_id = 0;
}

void DesktopNotifier::onActivationToken(uint id, const QString &token)
{
    // Sent just before the action it is for.
    if (id != 0 && id == m_id)
        m_activationToken = token;
}

void DesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    if (id != 0 && id == m_id && actionKey == kDefaultAction)
        bringWindowToFront();
    m_activationToken.clear();
}

void DesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    if (m_notifying)
        m_closedMeanwhile << id;
    else if (id == m_id)
        m_id = 0;
}

void DesktopNotifier::onServiceOwnerChanged()
{
    // Another server, or none: its ids and what it can do are its own.
    m_id = 0;
    m_asking = nullptr;
    m_service = Service::Unknown;
    // A line that came while the old one was asked about goes to the new one.
    sendPending();
}

void DesktopNotifier::bringWindowToFront()
{
    useActivationToken(m_window, m_activationToken);
    if (m_window->isMinimized())
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

#include "DesktopNotifier.moc"
