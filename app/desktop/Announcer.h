#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

// Says things to a screen reader wherever the focus is in the window.
//
// A screen reader speaks the text of the control that has the focus only,
// so each announcement is an accessible object of role Notification, shown
// again with the text to say ("notification TEXT"). A few such objects take
// turns: the screen reader reads an object's name some time after it was
// shown, and by then the next announcement must not have renamed it.
//
// Lines of the chat log come in bursts. The first lines of a burst are said
// at once; the rest are summed up (how many, and the newest) once the log
// has been quiet for a moment. While a burst goes on, how many came so far
// is said once per hold, and the hold doubles each time, so that a flood of
// any size gives a handful of announcements; the closing one is said all the
// same, since a screen reader swamped by the burst may have skipped those.
// A status that comes while lines wait is said after them. Nothing is said
// while none of the program's windows is active.
class Announcer : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 1000;
    static constexpr int FirstHoldMs = 2000;
    static constexpr int LongestHoldMs = 8000;

    // The objects that speak are children of window.
    explicit Announcer(QWidget *window);

    // Said as it stands: at once, or after the lines that wait.
    void announce(const QString &text);
    // Text as the chat log shows it, each line ended by '\n'; a line without
    // its end yet is said once it ends, or as it stands once no more came.
    void announceShownText(const QString &shown);

signals:
    void announced(const QString &text);

private:
    void onTick();
    void scheduleTick();
    bool hasHeldLines() const;
    void sayHeldLines();
    void say(const QString &text);

    QList<QWidget *> m_speakers;
    int m_nextSpeaker = 0;

    QTimer m_tick;
    QElapsedTimer m_sinceText; // since the log last showed new text
    QElapsedTimer m_sinceSaid; // since held lines were last said
    int m_holdMs = FirstHoldMs;
    QStringList m_heldTexts; // statuses that wait for the lines before them
    QString m_unendedLine; // the shown line that has no end yet
    QString m_newestLine; // the newest ended line
    qsizetype m_heldLines = 0; // ended lines after the first of the burst
    bool m_newSinceSaid = false;
    bool m_unendedSaid = false;
};
