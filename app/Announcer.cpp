#include "app/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QStringView>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>

namespace {

// How many announcements may wait at once for the screen reader to read them.
constexpr int kSpeakers = 4;

// One announcement: an empty, invisible widget that the accessibility tree
// shows as a notification named with its text.
class Announcement : public QWidget
{
    Q_OBJECT

public:
    explicit Announcement(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("announcement"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        // Shown only to announce: not with its window.
        setVisible(false);
    }
};

QAccessibleInterface *announcementAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(Announcement::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *window)
    : QObject(window)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(announcementAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    for (int i = 0; i < kSpeakers; ++i)
        m_speakers.append(new Announcement(window));
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, &Announcer::onHoldTimeout);
}

void Announcer::announce(const QString &text)
{
    say(text);
}

void Announcer::announceShownText(const QString &shown)
{
    const QStringView text(shown);
    qsizetype start = 0;
    qsizetype newestStart = -1;
    qsizetype newestEnd = -1;
    for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1) {
        const bool empty = end == start && (start > 0 || m_unendedLine.isEmpty());
        if (!empty) {
            ++m_heldLines;
            newestStart = start;
            newestEnd = end;
        }
    }
    if (newestStart == 0)
        m_newestLine = m_unendedLine + shown.first(newestEnd);
    else if (newestStart > 0)
        m_newestLine = text.sliced(newestStart, newestEnd - newestStart).toString();
    if (start > 0)
        m_unendedLine = text.sliced(start).toString();
    else
        m_unendedLine += shown;
    m_unendedSaid = false;

    if (!m_hold.isActive()) {
        // The first line of a burst is said at once.
        sayHeldLines();
        m_hold.start(FirstHoldMs);
    }
}

void Announcer::announceToolTipsOf(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool Announcer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTipChange && watched->isWidgetType()) {
        QString toolTip = static_cast<QWidget *>(watched)->toolTip();
        // A plain text that looked like markup was kept as markup that shows it.
        if (Qt::mightBeRichText(toolTip))
            toolTip = QTextDocumentFragment::fromHtml(toolTip).toPlainText();
        if (!toolTip.isEmpty())
            say(toolTip);
    }
    return QObject::eventFilter(watched, event);
}

void Announcer::onHoldTimeout()
{
    if (m_heldLines > 0) {
        sayHeldLines();
    } else if (!m_unendedLine.isEmpty() && !m_unendedSaid) {
        // A line without an end yet: said as it stands, since no more came.
        say(m_unendedLine);
        m_unendedSaid = true;
    } else {
        return; // the burst is over
    }
    m_hold.start(std::min(m_hold.interval() * 2, LongestHoldMs));
}

void Announcer::sayHeldLines()
{
    if (m_heldLines == 0)
        return;
    const QString text = m_heldLines == 1
        ? m_newestLine
        : tr("%1 new lines, the newest: %2").arg(m_heldLines).arg(m_newestLine);
    m_heldLines = 0;
    m_newestLine.clear();
    say(text);
}

void Announcer::say(const QString &text)
{
    // Inactive, the program is not what the user listens to.
    if (!QApplication::activeWindow())
        return;
    QWidget *speaker = m_speakers.at(m_nextSpeaker);
    m_nextSpeaker = (m_nextSpeaker + 1) % kSpeakers;
    speaker->setAccessibleName(text);
    speaker->hide();
    speaker->show();
    emit announced(text);
}

#include "Announcer.moc"
