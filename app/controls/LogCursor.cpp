/*
 * Moves a caret and its selection anchor through the log by keys, and finds words and row edges
 * for it. Offsets run over the whole shown text; each lookup turns one into a line number, then
 * into a position within that line's layout, and adds the line's start again on the way back.
 * moveByKey asks movedBy for the target, settles m_wantedX and hands the target to moveCaret.
 * m_wantedX is the x that a run of vertical moves aims for, and is negative when there is none.
 */
#include "app/controls/LogCursor.h"

#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

#include "app/controls/LogLayout.h"
#include "app/controls/log/LogStore.h"

LogCursor::LogCursor(const LogStore &store, const LogLayout &layout)
    : m_store(store),
      m_layout(layout)
{ }

// With keepAnchor the anchor stays and the range between the two is the selection; without it the
// selection collapses onto the caret.
void LogCursor::moveCaret(qint64 offset, bool keepAnchor)
{
    m_caret = m_store.clampShown(offset);
    if (!keepAnchor)
        m_anchor = m_caret;
}

void LogCursor::setAnchor(qint64 offset) { m_anchor = m_store.clampShown(offset); }

// Needs from <= to, as std::clamp does. A selection partly outside shrinks to what is inside, and
// one wholly outside collapses onto the nearer end.
void LogCursor::keepWithin(qint64 from, qint64 to)
{
    m_caret = std::clamp(m_caret, from, to);
    m_anchor = std::clamp(m_anchor, from, to);
}

void LogCursor::selectAll()
{
    m_anchor = m_store.shownBase();
    m_caret = m_store.shownEnd();
    m_wantedX = -1;
}

bool LogCursor::moveByKey(int key, Qt::KeyboardModifiers modifiers, int pageRows)
{
    const qint64 target = movedBy(key, modifiers, pageRows);
    // A negative target leaves the caret, the anchor and m_wantedX as they were.
    if (target < 0)
        return false;
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // Read before moveCaret, while the caret is still on the row it leaves. Keeping it for the
    // whole run lets a caret from x 300 pass a row only 120 wide and come back to 300 on the next
    // long one.
    if (vertical && m_wantedX < 0)
        m_wantedX = caretX();
    else if (!vertical)
        m_wantedX = -1;
    moveCaret(target, modifiers & Qt::ShiftModifier);
    return true;
}

qreal LogCursor::caretX() const
{
    const qint64 line = m_store.lineNumberAt(m_caret);
    const qint64 start = m_store.lineShownStart(line - m_store.firstLineNumber());
    const QTextLine row = m_layout.layoutOf(line).lineForTextPosition(int(m_caret - start));
    return row.isValid() ? row.cursorToX(int(m_caret - start)) : 0;
}

// Gives an empty range at the offset when it is on a space or at the line's end.
std::pair<qint64, qint64> LogCursor::wordAt(qint64 offset) const
{
    const qint64 line = m_store.lineNumberAt(offset);
    const qint64 start = m_store.lineShownStart(line - m_store.firstLineNumber());
    const QTextLayout &layout = m_layout.layoutOf(line);
    const int inLine = int(offset - start);
    int from = inLine;
    int to = inLine;
    if (inLine < layout.text().size() && !layout.text().at(inLine).isSpace()) {
        // The end is found first and the start by stepping back from it: stepping back from the
        // offset itself would give the previous word when the offset is on a word's first
        // character. That is only the fallback for when the first step back lands past the offset.
        to = layout.nextCursorPosition(inLine, QTextLayout::SkipWords);
        from = layout.previousCursorPosition(to, QTextLayout::SkipWords);
        if (from > inLine)
            from = layout.previousCursorPosition(inLine, QTextLayout::SkipWords);
    }
    return {start + from, start + to};
}

// Works on the wrapped row, not the whole line, and gives from back unchanged if the layout has no
// row there.
qint64 LogCursor::rowEdge(qint64 from, bool end) const
{
    const qint64 line = m_store.lineNumberAt(from);
    const qint64 start = m_store.lineShownStart(line - m_store.firstLineNumber());
    const QTextLayout &layout = m_layout.layoutOf(line);
    const QTextLine row = layout.lineForTextPosition(int(from - start));
    if (!row.isValid())
        return from;
    if (!end)
        return start + row.textStart();
    // The end of a wrapped row is before its last character (the space it
    // breaks at), so that the caret stays on the row.
    const int rowEnd = row.textStart() + row.textLength();
    // For a row of 30 characters starting at 40, position 70 already belongs to the next row, so
    // the end is 69; on the line's last row it is 70.
    const bool wrapped = row.lineNumber() + 1 < layout.lineCount();
    return start + (wrapped ? layout.previousCursorPosition(rowEnd) : rowEnd);
}

// Goes up for negative rows and down for positive ones, one wrapped row at a time, so only the
// lines crossed are asked for their layout.
qint64 LogCursor::verticalMove(qint64 from, int rows) const
{
    qint64 line = m_store.lineNumberAt(from);
    const qint64 first = m_store.firstLineNumber();
    const qint64 last = first + m_store.lineCount() - 1;
    const QTextLayout *layout = &m_layout.layoutOf(line);
    QTextLine row = layout->lineForTextPosition(int(from - m_store.lineShownStart(line - first)));
    if (!row.isValid())
        return from;
    // On the first move of a run m_wantedX is still unset, since moveByKey stores it after this
    // returns; the row's own x here is the same value.
    const qreal x = m_wantedX >= 0 ? m_wantedX : row.cursorToX(int(from - m_store.lineShownStart(line - first)));
    int index = row.lineNumber();
    for (int step = 0; step < std::abs(rows); ++step) {
        if (rows < 0) {
            if (index > 0) {
                --index;
            } else if (line > first) {
                layout = &m_layout.layoutOf(--line);
                // A line entered from below is entered at its last row, one entered from above at
                // its first.
                index = layout->lineCount() - 1;
            } else {
                // Running out of rows goes to the very start, even midway: a page of 20 rows with
                // 5 above ends there. Downwards it is the very end.
                return m_store.shownBase();
            }
        } else {
            if (index + 1 < layout->lineCount()) {
                ++index;
            } else if (line < last) {
                layout = &m_layout.layoutOf(++line);
                index = 0;
            } else {
                return m_store.shownEnd();
            }
        }
    }
    // line, layout and index have moved together, so the row's position is added to the start of
    // the line it belongs to.
    return m_store.lineShownStart(line - first) + layout->lineAt(index).xToCursor(x);
}

qint64 LogCursor::movedBy(int key, Qt::KeyboardModifiers modifiers, int pageRows) const
{
    const bool byWord = modifiers & Qt::ControlModifier;
    const qint64 line = m_store.lineNumberAt(m_caret);
    const qint64 start = m_store.lineShownStart(line - m_store.firstLineNumber());
    const QTextLayout &layout = m_layout.layoutOf(line);
    const int inLine = int(m_caret - start);
    const bool rightToLeft = layout.textOption().textDirection() == Qt::RightToLeft;
    const QTextLayout::CursorMode mode = byWord ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Arrows follow the screen: in a line laid out from the right, Left goes forward in the
        // text and Right goes back.
        const bool forward = (key == Qt::Key_Right) != rightToLeft;
        // At the line's end there is nothing left for the layout to step over, so the caret goes
        // one offset on, out of the line, even when moving by word. Going back from the line's
        // start works likewise, and moveCaret clamps the result.
        if (forward)
            return inLine < layout.text().size() ? start + layout.nextCursorPosition(inLine, mode) : m_caret + 1;
        return inLine > 0 ? start + layout.previousCursorPosition(inLine, mode) : m_caret - 1;
    }
    case Qt::Key_Up: return verticalMove(m_caret, -1);
    case Qt::Key_Down: return verticalMove(m_caret, 1);
    case Qt::Key_PageUp: return verticalMove(m_caret, -pageRows);
    case Qt::Key_PageDown: return verticalMove(m_caret, pageRows);
    case Qt::Key_Home: return byWord ? m_store.shownBase() : rowEdge(m_caret, false);
    case Qt::Key_End: return byWord ? m_store.shownEnd() : rowEdge(m_caret, true);
    // Tells moveByKey that the key does not move the caret.
    default: return -1;
    }
}
