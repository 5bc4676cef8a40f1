#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

#include "app/controls/log/GraphemeLimit.h"
#include "app/controls/log/Ring.h"

// What the chat log keeps, and how it shows: no widgets here.
//
// The kept text is exactly what was appended, CR LF included. On screen it
// is a list of lines: CR LF, a lone LF, a lone CR, U+2028 and U+2029 each end
// a line (a CR at the end of one append and an LF at the start of the next
// make one line end), a line with no break is cut into pieces of at most
// MaxShownLineLength characters of the text (never between the halves of a
// surrogate pair; the direction marks below may take a piece past that on
// screen), and characters a text box would not show as themselves show as
// their visible symbols. Each append keeps its direction to itself on
// screen: an embedding, override or isolate that it leaves open on its last
// line is closed right after it, and an append that goes on a line after
// another, where either holds right-to-left text or direction marks, is
// shown in an isolate of its own (up to a bound on each line). So one
// sender's text never turns round the other's beside it. These marks are
// shown, not kept in the text.
// What one character may cost on screen is bounded (GraphemeLimit): past a
// few combining marks on one character, and the like, the rest is left out
// of the shown text, and only there.
// A line on screen is no copy of the text: it is a place in it, so the store
// costs little more than the text itself.
//
// The store keeps at most the newest MaxLength characters and MaxLines
// lines; past either, the oldest whole lines go, about half of them at a
// time, so that moving what stays costs little per appended character.
// Appending costs time in the appended text only, never in the store's size,
// but for the rare append that makes old lines go: it moves what stays.
//
// Places on screen are counted in the shown text: every line as shown, one
// "\n" between lines, the form a screen reader reads. Offsets are absolute:
// they keep counting from the first text ever appended, so a place stays the
// same while old lines go; shownBase() is where the kept part starts.
class LogStore
{
public:
    static constexpr qsizetype MaxLength = 4 * 1024 * 1024;
    static constexpr qsizetype MaxLines = 64 * 1024;
    static constexpr int MaxShownLineLength = 10000;
    // The most appends on one line that are isolated; those after them are
    // not. A peer that sends a line a character at a time would otherwise
    // make it three times as long on screen, and an isolate costs far more
    // to lay out than a letter.
    static constexpr int MostIsolatedAppends = GraphemeLimit::MostDirectionMarks / 2;

    // The caps, the cut of long lines and the bound on the direction marks a
    // line shows (half as many appends on it are isolated): the log's are
    // the figures above; smaller ones let a fuzzer reach them with little
    // text. The cut must be well under half the length cap, which a drop
    // leaves.
    struct Limits
    {
        qsizetype length;
        qsizetype lines;
        int shownLineLength;
        int directionMarks;
    };

    LogStore();
    explicit LogStore(const Limits &limits);

    // Appends text. When droppedShown is given, what the caps drop of the
    // text shown before this append is added to it (each line followed by
    // its "\n"): what one who read the shown text had and loses. Lines that
    // come and go within the one append were never shown, and are not in it.
    void append(QStringView text, QString *droppedShown = nullptr);
    // What is appended next begins a new stream (a new connection): a CR at
    // the end of the old one is no pair for an LF at the start of the new.
    void startStream() { m_lastWasCR = false; }
    // Everything appended and still kept, unchanged.
    const QString &text() const { return m_text; }
    // Whether the kept text is empty or ends with a CR or an LF: what is
    // appended next starts a line of its own.
    bool atLineStart() const { return m_text.isEmpty() || m_text.endsWith(u'\n') || m_text.endsWith(u'\r'); }

    // Lines on screen, the oldest kept first; there is always at least one.
    qsizetype lineCount() const { return qsizetype(m_lines.size()); }
    // Absolute number of the oldest kept line: lines are numbered from the
    // first one ever shown, so a number stays the same while old lines go.
    qint64 firstLineNumber() const { return m_droppedLines; }
    QString shownLine(qsizetype index) const;
    int shownLineLength(qsizetype index) const { return m_lines[size_t(index)].shownLength; }

    qint64 shownBase() const { return m_lines.front().shownStart; }
    qint64 shownEnd() const { return m_lines.back().shownStart + m_lines.back().shownLength; }
    qint64 lineShownStart(qsizetype index) const { return m_lines[size_t(index)].shownStart; }
    // Those who read the chat log (its public interface, screen readers)
    // count places from where the kept part starts, within an int: the one
    // place where the two counts meet.
    qint64 absoluteOffset(int keptOffset) const { return shownBase() + keptOffset; }
    int keptOffset(qint64 shownOffset) const { return int(shownOffset - shownBase()); }
    // The line that holds an absolute shown offset (its "\n" counts with it),
    // offsets outside the kept part taken to the nearest line.
    qsizetype lineAt(qint64 shownOffset) const;
    // The absolute number of that line.
    qint64 lineNumberAt(qint64 shownOffset) const { return firstLineNumber() + lineAt(shownOffset); }
    // An absolute shown offset brought within what is kept.
    qint64 clampShown(qint64 shownOffset) const { return std::clamp(shownOffset, shownBase(), shownEnd()); }
    // The shown text between two absolute offsets, clamped to what is kept.
    QString shownText(qint64 from, qint64 to) const { return textBetween(from, to, false); }
    // The same as it is copied: what is left out of a character on screen
    // is put back in, after the part of it that shows.
    QString copiedText(qint64 from, qint64 to) const { return textBetween(from, to, true); }

    // Whether a character ends a line on screen: CR, LF (a CR LF is one),
    // and the Unicode line and paragraph separators.
    static bool endsLine(QChar c)
    {
        return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    }
    // The character shown in place of one that a text box would not show
    // as itself (control characters, the document's own structure marks).
    static QChar shownCharacter(QChar c);

private:
    struct Line
    {
        qint64 textStart; // absolute offset of its first character in the text
        qint64 shownStart; // absolute offset of its first character on screen
        int length; // characters of the text on it
        int shownLength; // characters on screen: the same, and closing marks, less the hidden
        int hidden; // characters of the text left out on screen
    };
    // Closing direction marks shown at an absolute shown offset.
    struct Closers
    {
        qint64 shownAt;
        QString marks;
    };

    void appendPiece(QStringView piece);
    void isolateIfSharingALine(QStringView text);
    void noteDirectionMark(char16_t u);
    void closeOpenMarks();
    // A line as shown: its text with the closing marks in their places and
    // without what is left out on screen; whole, with that too. places, when
    // given, gets where each shown character starts in it, and its end.
    QString lineText(qsizetype index, bool whole, std::vector<int> *places = nullptr) const;
    QString textBetween(qint64 from, qint64 to, bool whole) const;
    void startLine(qint64 textStart);
    void dropOldest(QString *droppedShown, qint64 shownBefore);
    void reserveFor(qsizetype more);

    Limits m_limits;
    QString m_text;
    qint64 m_textBase = 0; // absolute offset of m_text's first character
    Ring<Line> m_lines;
    Ring<Closers> m_closers; // in order of their places, rare
    // What the current append opened on its last line, as closers, innermost
    // last; emptied by truncate(0), which keeps its buffer for the next marks.
    QString m_openMarks;
    bool m_lineAffectsDirection = false; // the last line holds right-to-left text or direction marks
    int m_isolatesOnLine = 0; // appends shown in isolates of their own on the last line
    int m_ignoredOpeners = 0; // marks opened past the deepest nesting, which count for nothing
    qint64 m_droppedLines = 0;
    bool m_lastWasCR = false; // a CR ended the last line: an LF next is its pair
    bool m_pendingHighSurrogate = false; // the text ends in the first half of a pair, not yet on a line
    GraphemeLimit m_limit; // what the last line shows
};
