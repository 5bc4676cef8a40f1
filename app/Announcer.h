#pragma once

#include <QList>
#include <QObject>
#include <QString>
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
// Lines of the chat log come in bursts: the first line of a burst is said at
// once, the rest are summed up (how many, and the newest) once per hold
// time, which doubles while the burst goes on, so that a flood of any size
// gives a handful of announcements. Nothing is said while none of the
// program's windows is active.
class Announcer : public QObject
{
    Q_OBJECT

public:
    static constexpr int FirstHoldMs = 1000;
    static constexpr int LongestHoldMs = 8000;

    // The objects that speak are children of window.
    explicit Announcer(QWidget *window);

    // Said at once, as it stands.
    void announce(const QString &text);
    // Text as the chat log shows it, each line ended by '\n'; a line without
    // its end yet is said once it ends, or after a hold with no more text.
    void announceShownText(const QString &shown);
    // Each new tool tip of widget is said as it is shown.
    void announceToolTipsOf(QWidget *widget);

signals:
    void announced(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onHoldTimeout();
    void sayHeldLines();
    void say(const QString &text);

    QList<QWidget *> m_speakers;
    int m_nextSpeaker = 0;

    QTimer m_hold;
    QString m_unendedLine;    // the shown line that has no end yet
    QString m_newestLine;     // the newest ended line not yet said
    qsizetype m_heldLines = 0; // ended lines not yet said
    bool m_unendedSaid = false;
};
