#include "app/ChatLog.h"

#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// What is kept once the log has grown past its cap: dropping a quarter at a
// time keeps the cost of dropping in proportion to what was appended.
constexpr qsizetype kKeptAfterDrop = ChatLog::MaxLength - ChatLog::MaxLength / 4;
// The screen drops less at a time: removing lines costs in proportion to the
// lines removed, and a quarter of the cap at once would hold up the window.
constexpr qsizetype kShownKeptAfterDrop = ChatLog::MaxLength - ChatLog::MaxLength / 64;
constexpr qsizetype kLinesKeptAfterDrop = ChatLog::MaxLines - ChatLog::MaxLines / 4;
constexpr int kShownLinesKeptAfterDrop = int(ChatLog::MaxLines - ChatLog::MaxLines / 64);
// A line longer than this part of the cap is cut inside instead of dropped
// whole, so that a drop always keeps at least half the cap.
constexpr qsizetype kLongestLineDroppedWhole = ChatLog::MaxLength / 4;

// Characters that take part in right-to-left layout: right-to-left letters
// and the explicit direction marks.
bool affectsDirection(QChar::Direction d)
{
    switch (d) {
    case QChar::DirR: case QChar::DirAL: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirLRE:
    case QChar::DirLRO: case QChar::DirPDF: case QChar::DirRLI: case QChar::DirLRI: case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

constexpr char16_t kFirstStrongIsolate = 0x2068;

// The explicit direction marks that open an embedding, an override or an
// isolate, and the mark that closes each.
bool opensDirection(char16_t u) { return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2068); }
constexpr char16_t kPopDirectionalFormatting = 0x202C;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
// Deeper nesting has no effect in the bidirectional algorithm.
constexpr qsizetype kMaxDirectionDepth = 125;

// The line ends in text, each counted once; a CR just before text pairs with
// an LF at its start.
qsizetype countLineEnds(QStringView text, bool afterCR)
{
    qsizetype count = 0;
    for (QChar c : text) {
        if (c == u'\n' && !afterCR)
            ++count;
        afterCR = c == u'\r';
        count += afterCR;
    }
    return count;
}

// Where the text after the first `lines` line ends begins.
qsizetype afterLineEnds(QStringView text, qsizetype lines)
{
    qsizetype i = 0;
    for (; i < text.size() && lines > 0; ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\n' || text[i] == u'\r')
            --lines;
    }
    return i;
}

// Characters that the text box would not show as themselves: control
// characters, and those the document keeps for its own structure.
bool isShownAsItself(char16_t u)
{
    return (u >= 0x20 || u == u'\t') && u != 0x7F && u != 0xFDD0 && u != 0xFDD1
        && u != QChar::ObjectReplacementCharacter;
}

// A character that is shown as itself and takes one place on its line; the
// others (line ends, the characters above, halves of surrogate pairs) are
// looked at one by one.
bool isPlainCharacter(char16_t u)
{
    return isShownAsItself(u) && u != QChar::LineSeparator && u != QChar::ParagraphSeparator
        && !QChar::isSurrogate(u) && (u < 0x0590 || !affectsDirection(QChar::direction(u)));
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The code point at text[i], a surrogate pair taken whole.
char32_t codePointAt(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
}

// Whether the text before its first line end holds anything that can turn
// round the text beside it.
bool firstLineAffectsDirection(QStringView text)
{
    for (qsizetype i = 0; i < text.size() && !isLineEnd(text[i]); ++i) {
        if (text[i].unicode() >= 0x0590 && affectsDirection(QChar::direction(codePointAt(text, i))))
            return true;
    }
    return false;
}

} // namespace

bool ChatLog::endsLine(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The character shown in place of one that is not shown as itself.
QChar ChatLog::shownCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (isShownAsItself(u))
        return c;
    if (u < 0x20)
        return QChar(char16_t(0x2400 + u)); // control pictures: NUL shows as ␀
    if (u == 0x7F)
        return QChar(char16_t(0x2421));
    return QChar(QChar::ReplacementCharacter);
}

ChatLog::ChatLog(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Locked, but reachable with the keyboard: the user can still scroll and
    // select, and Tab moves on instead of typing.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
}

void ChatLog::appendText(const QString &text)
{
    QString shown;
    if (!text.isEmpty()) {
        const qsizetype oldSize = m_text.size();
        m_lineEnds += countLineEnds(text, m_text.endsWith(u'\r'));
        m_text += text;
        dropOldestText();

        // When the caps left nothing of the old text, what is kept (this
        // text or its newest part) is all the screen shows.
        const bool oldGone = oldSize + text.size() - m_text.size() >= oldSize;
        if (oldGone)
            forgetLineState();
        shown = shownForm(oldGone ? QStringView(m_text) : QStringView(text));
        const bool tooManyLines = shown.count(u'\n') > MaxShownLinesPerAppend;
        if (tooManyLines) {
            qsizetype from = shown.size();
            for (int lines = 0; from > 0; --from) {
                if (shown.at(from - 1) == u'\n' && ++lines > MaxShownLinesPerAppend)
                    break;
            }
            shown.remove(0, from);
        }
        if ((oldGone && oldSize > 0) || tooManyLines)
            document()->clear();
        else if (m_isolateLineStart)
            QTextCursor(document()->lastBlock()).insertText(QString(QChar(kFirstStrongIsolate)));
        if (tooManyLines)
            forgetLineState(); // what the state described is gone from the screen
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(shown);
        dropOldestShownLines();
    }
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    if (!shown.isEmpty())
        emit textShown(shown);
}

QString ChatLog::shownForm(QStringView text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / MaxShownLineLength + 4);
    auto closeMarks = [&] {
        std::reverse(m_lineClosers.begin(), m_lineClosers.end());
        shown += m_lineClosers + QChar(kPopDirectionalIsolate);
        m_lineClosers.clear();
        m_ignoredOpeners = 0;
    };
    // A piece that joins a line another piece began, where either could turn
    // the other round, is kept apart: each piece on that line is shown
    // inside an isolate of its own, and what it left open ends with it.
    m_isolateLineStart = false;
    bool isolated = false;
    if (m_shownLineLength > 0 && !text.isEmpty() && !isLineEnd(text.front())
        && (m_lineAffectsDirection || firstLineAffectsDirection(text))) {
        if (!m_lineIsolated) {
            m_isolateLineStart = true; // the line's first piece, already shown, is wrapped too
            m_lineIsolated = true;
            closeMarks();
        }
        shown += QChar(kFirstStrongIsolate);
        isolated = true;
    }
    auto endLine = [&] {
        shown += QLatin1Char('\n');
        m_shownLineLength = 0;
        m_lineClosers.clear(); // a line end closes every mark
        m_ignoredOpeners = 0;
        m_lineAffectsDirection = false;
        m_lineIsolated = false;
        isolated = false;
    };
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Most text is a run of plain characters: copy it whole.
        qsizetype run = i;
        while (run < size && m_shownLineLength + (run - i) < MaxShownLineLength
               && isPlainCharacter(chars[run].unicode()))
            ++run;
        if (run > i) {
            shown.append(chars + i, run - i);
            m_shownLineLength += int(run - i);
            m_lastShownWasCR = false;
            i = run - 1;
            continue;
        }
        const QChar c = chars[i];
        const char16_t u = c.unicode();
        if (u == u'\n') {
            if (!m_lastShownWasCR)
                endLine();
            m_lastShownWasCR = false;
            continue;
        }
        m_lastShownWasCR = u == u'\r';
        if (endsLine(c)) {
            endLine();
            continue;
        }
        // A cut never falls between the two halves of a surrogate pair.
        const int width = c.isHighSurrogate() ? 2 : 1;
        if (!c.isLowSurrogate() && m_shownLineLength + width > MaxShownLineLength)
            endLine();
        shown += shownCharacter(c);
        ++m_shownLineLength;
        if (!c.isLowSurrogate() && affectsDirection(QChar::direction(codePointAt(text, i))))
            m_lineAffectsDirection = true;
        if (opensDirection(u)) {
            if (m_lineClosers.size() < kMaxDirectionDepth)
                m_lineClosers += QChar(u >= 0x2066 ? kPopDirectionalIsolate : kPopDirectionalFormatting);
            else
                ++m_ignoredOpeners;
        } else if ((u == kPopDirectionalFormatting || u == kPopDirectionalIsolate) && m_ignoredOpeners > 0) {
            --m_ignoredOpeners;
        } else if (u == kPopDirectionalFormatting) {
            if (m_lineClosers.endsWith(QChar(kPopDirectionalFormatting)))
                m_lineClosers.chop(1);
        } else if (u == kPopDirectionalIsolate) {
            // An isolate's close also closes what was opened inside it.
            const qsizetype isolate = m_lineClosers.lastIndexOf(QChar(kPopDirectionalIsolate));
            if (isolate >= 0)
                m_lineClosers.truncate(isolate);
        }
    }
    // Still on the shared line: what this piece left open ends with it.
    if (isolated)
        closeMarks();
    return shown;
}

void ChatLog::forgetLineState()
{
    m_lastShownWasCR = false;
    m_shownLineLength = 0;
    m_lineClosers.clear();
    m_ignoredOpeners = 0;
    m_lineAffectsDirection = false;
    m_lineIsolated = false;
}

void ChatLog::dropOldestText()
{
    qsizetype cut = 0;
    if (m_lineEnds > MaxLines)
        cut = afterLineEnds(m_text, m_lineEnds - kLinesKeptAfterDrop);
    if (m_text.size() - cut > MaxLength) {
        // Cut after the first line end past the point that leaves
        // kKeptAfterDrop characters; with none near it, at that point itself.
        const qsizetype from = m_text.size() - kKeptAfterDrop;
        const qsizetype end = std::min(m_text.size(), from + kLongestLineDroppedWhole);
        cut = from;
        for (qsizetype i = from; i < end; ++i) {
            const QChar c = m_text.at(i);
            if (c == u'\n' || c == u'\r') {
                cut = i + 1;
                if (c == u'\r' && cut < m_text.size() && m_text.at(cut) == u'\n')
                    ++cut;
                break;
            }
        }
    }
    if (cut == 0)
        return;
    if (cut < m_text.size() && m_text.at(cut).isLowSurrogate())
        ++cut;
    m_lineEnds -= countLineEnds(QStringView(m_text).left(cut), false);
    m_text.remove(0, cut);
}

void ChatLog::dropOldestShownLines()
{
    QTextDocument *shown = document();
    int from = 0;
    if (shown->characterCount() > MaxLength)
        from = shown->findBlock(shown->characterCount() - int(kShownKeptAfterDrop)).next().position();
    if (shown->blockCount() > MaxLines)
        from = std::max(from, shown->findBlockByNumber(shown->blockCount() - kShownLinesKeptAfterDrop).position());
    if (from <= 0)
        return;
    QTextCursor oldest(shown);
    oldest.setPosition(from, QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}
