#pragma once

#include <QPlainTextEdit>
#include <QString>

// The chat log: a locked multi-line box that is only ever appended to.
//
// Its text() is exactly what was appended, CR LF included. On screen, CR LF,
// a lone LF and a lone CR each end a line, control characters show as their
// visible symbols, and a line with no break is cut into pieces of at most
// MaxShownLineLength characters, so no single line is ever laid out whole.
// Each appended piece keeps its direction to itself on screen: where pieces
// share a line and either holds right-to-left text or direction marks, each
// is shown inside an isolate of its own, so that an override one sender left
// open never turns round the other sender's text beside it.
// Appending costs time in the appended text only, never in the log's size.
// The log keeps at most the newest MaxLength characters and MaxLines lines,
// since every line costs memory of its own: past either, the oldest whole
// lines are dropped; a single line longer than the cap keeps its newest part.
class ChatLog : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxLength = 4 * 1024 * 1024;
    static constexpr qsizetype MaxLines = 64 * 1024;
    static constexpr int MaxShownLineLength = 10000;
    // Lines one append puts on screen at most: a piece with more lines than
    // this (a flood of empty lines) shows only its newest ones, alone, so
    // that no append holds the window long.
    static constexpr int MaxShownLinesPerAppend = 8192;

    explicit ChatLog(QWidget *parent = nullptr);

    // Old text followed by the new, then the caret at the end, in view.
    void appendText(const QString &text);
    // What is appended next begins a new stream (a new connection): a CR at
    // the end of the old one is no pair for an LF at the start of the new.
    void startStream() { m_lastShownWasCR = false; }
    // Everything appended and still kept, unchanged.
    QString text() const { return m_text; }

    // How the log shows text, for whatever shows a line of it elsewhere:
    // whether a character ends a line on screen (CR, LF, the Unicode line and
    // paragraph separators; a CR LF is one), and the character shown for one
    // within a line (a control character as its control picture).
    static bool endsLine(QChar c);
    static QChar shownCharacter(QChar c);

signals:
    // After each append: the appended text as the log shows it, with '\n'
    // at each line end and at each cut of a long line.
    void textShown(const QString &shown);

private:
    QString shownForm(QStringView text);
    void forgetLineState();
    void dropOldestText();
    void dropOldestShownLines();

    QString m_text;
    qsizetype m_lineEnds = 0;      // in m_text: CR LF, lone CR and lone LF each count once
    bool m_lastShownWasCR = false; // a CR ended the last shown line: an LF next is its pair
    int m_shownLineLength = 0;     // characters on the last shown line so far
    // The last shown line's direction: the closing marks of what is open on
    // it (innermost last), whether anything on it can turn text round, and
    // whether its pieces are shown isolated from each other.
    QString m_lineClosers;
    qsizetype m_ignoredOpeners = 0; // past the deepest nesting, which has no effect
    bool m_lineAffectsDirection = false;
    bool m_lineIsolated = false;
    bool m_isolateLineStart = false; // the shown form asks for an isolate at the line's start
};
