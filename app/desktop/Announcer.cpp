#include "app/desktop/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QStringView>
#include <QWidget>

#include <algorithm>

namespace {

// How many announcements may wait at once for the screen reader to read them.
constexpr int kSpeakers = 4;
// Statuses that wait for the lines before them; more are not news any more.
constexpr qsizetype kMostHeldTexts = 3;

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
    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &Announcer::onTick);
}

void Announcer::announce(const QString &text)
{
    // After the lines that came before it, once they are said.
    if (m_tick.isActive() && hasHeldLines()) {
        if (m_heldTexts.size() == kMostHeldTexts)
            m_heldTexts.removeFirst();
        m_heldTexts.append(text);
        return;
    }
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
    if (newestStart >= 0)
        m_newSinceSaid = true;
    if (start > 0)
        m_unendedLine = text.sliced(start).toString();
    else
        m_unendedLine += shown;
    m_unendedSaid = false;
    m_sinceText.start();

    if (!m_tick.isActive()) {
        // The first lines of a burst are said at once.
        if (m_heldLines > 0)
            sayHeldLines();
        m_heldLines = 0;
        m_holdMs = FirstHoldMs;
        m_sinceSaid.start();
        scheduleTick();
    }
}

void Announcer::onTick()
{
    if (m_sinceText.elapsed() >= QuietMs) {
        // The burst is over: what came after its first lines, in one; again
        // if a count so far said it already, since a screen reader swamped
        // by the burst may have skipped that.
        if (m_heldLines > 0)
            sayHeldLines();
        m_heldLines = 0;
        if (!m_unendedLine.isEmpty() && !m_unendedSaid) {
            // A line without an end yet: said as it stands, since no more came.
            say(m_unendedLine);
            m_unendedSaid = true;
        }
        for (const QString &text : std::as_const(m_heldTexts))
            say(text);
        m_heldTexts.clear();
        return;
    }
    if (m_newSinceSaid && m_sinceSaid.elapsed() >= m_holdMs) {
        // Still coming: how many so far; the count goes on.
        sayHeldLines();
        m_sinceSaid.start();
        m_holdMs = std::min(m_holdMs * 2, LongestHoldMs);
    }
    scheduleTick();
}

void Announcer::scheduleTick()
{
    const qint64 untilQuiet = QuietMs - m_sinceText.elapsed();
    const qint64 untilDue = m_newSinceSaid ? m_holdMs - m_sinceSaid.elapsed() : untilQuiet;
    m_tick.start(int(std::clamp<qint64>(std::min(untilQuiet, untilDue), 1, LongestHoldMs)));
}

bool Announcer::hasHeldLines() const { return m_heldLines > 0 || (!m_unendedLine.isEmpty() && !m_unendedSaid); }

void Announcer::sayHeldLines()
{
    m_newSinceSaid = false;
    say(m_heldLines == 1 ? m_newestLine
                         : tr("%n new lines, the newest: %1", nullptr, int(m_heldLines)).arg(m_newestLine));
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
