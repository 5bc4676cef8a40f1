#pragma once

#include <QPlainTextEdit>
#include <QString>

// The chat log: a locked multi-line box that is only ever appended to.
//
// Its text() is exactly what was appended, CR LF included. On screen, CR LF,
// a lone LF and a lone CR each end a line, control characters show as their
// visible symbols, and a line with no break is cut into pieces of at most
// MaxShownLineLength characters, so no single line is ever laid out whole.
// Appending costs time in the appended text only, never in the log's size.
// The log keeps at most the newest MaxLength characters: past that, the
// oldest whole lines are dropped.
class ChatLog : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxLength = 4 * 1024 * 1024;
    static constexpr int MaxShownLineLength = 10000;

    explicit ChatLog(QWidget *parent = nullptr);

    // Old text followed by the new, then the caret at the end, in view.
    void appendText(const QString &text);
    // Everything appended and still kept, unchanged.
    QString text() const { return m_text; }

    // How the log shows text, for whatever shows a line of it elsewhere:
    // whether a character ends a line on screen (CR, LF, the Unicode line and
    // paragraph separators; a CR LF is one), and the character shown for one
    // within a line (a control character as its control picture).
    static bool endsLine(QChar c);
    static QChar shownCharacter(QChar c);

private:
    QString shownForm(const QString &text);
    void dropOldestText();
    void dropOldestShownLines();

    QString m_text;
    bool m_lastShownWasCR = false; // a CR ended the last shown line: an LF next is its pair
    int m_shownLineLength = 0;     // characters on the last shown line so far
};
