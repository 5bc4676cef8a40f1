/*
 * Presents the chat log to assistive technology as read-only, multi-line text with one selection
 * at most. Offsets count characters of the shown text, from 0 to shownLength(), and queries are
 * passed on to the log widget, with no copy kept here. To find the character, word or line at an
 * offset, pieceAt gets the surrounding line from lineAround, which fetches only a stretch of text
 * near that offset.
 */
#include "app/ChatLogAccessible.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>

#include "app/ChatLog.h"

namespace {

// Around a line: the text of the line that holds offset, and where it starts.
struct LineAround {
    QString text;
    int start = 0;
};

LineAround lineAround(const ChatLog *log, int offset)
{
    // A line is never longer than the cut, so the line is found by looking
    // that far back and ahead for its "\n".
    const int length = log->shownLength();
    offset = std::clamp(offset, 0, length);
    // The extra one takes in the "\n" before the line: with 10000 characters on the line and
    // offset at its end, that "\n" lies 10001 back.
    const int reach = ChatLog::MaxShownLineLength + 1;
    const int from = std::max(0, offset - reach);
    const QString around = log->shownText(from, std::min(length, offset + reach));
    const int at = offset - from;
    // The search starts one before offset, so a "\n" at offset belongs to the line it ends: in
    // "ab\ncd", offset 2 gives "ab" starting at 0. At 0 there is nothing to search, and a start of
    // -1 would mean the last character to Qt.
    const int begin = at > 0 ? int(around.lastIndexOf(QLatin1Char('\n'), at - 1)) + 1 : 0;
    qsizetype end = around.indexOf(QLatin1Char('\n'), at);
    if (end < 0)
        end = around.size();
    return {around.mid(begin, end - begin), from + begin};
}

} // namespace

ChatLogAccessible::ChatLogAccessible(ChatLog *log)
    : TextAccessible(log, QAccessible::EditableText)
{
}

void ChatLogAccessible::install() { installFor<ChatLogAccessible, ChatLog>(); }

ChatLog *ChatLogAccessible::log() const { return static_cast<ChatLog *>(widget()); }

QAccessible::State ChatLogAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Set explicitly because the role given to the constructor is EditableText, which alone would
    // suggest that typing works.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString ChatLogAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return log()->shownText(0, log()->shownLength());
    return QAccessibleWidget::text(type);
}

void ChatLogAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && log()->hasSelection())
        log()->selection(startOffset, endOffset);
}

int ChatLogAccessible::selectionCount() const { return log()->hasSelection() ? 1 : 0; }

void ChatLogAccessible::addSelection(int startOffset, int endOffset) { log()->setSelection(startOffset, endOffset); }

void ChatLogAccessible::removeSelection(int selectionIndex)
{
    // No separate call clears the selection: the caret is set again where it stands, which relies
    // on setCaretPosition to collapse it.
    if (selectionIndex == 0)
        log()->setCaretPosition(log()->caretPosition());
}

void ChatLogAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        log()->setSelection(startOffset, endOffset);
}

int ChatLogAccessible::cursorPosition() const { return log()->caretPosition(); }

void ChatLogAccessible::setCursorPosition(int position) { log()->setCaretPosition(position); }

QString ChatLogAccessible::text(int startOffset, int endOffset) const
{
    return log()->shownText(startOffset, endOffset);
}

int ChatLogAccessible::characterCount() const { return log()->shownLength(); }

void ChatLogAccessible::pieceAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    const int length = log()->shownLength();
    offset = std::clamp(offset, 0, length);
    if (type == QAccessible::NoBoundary) {
        *start = 0;
        *end = length;
        return;
    }
    const LineAround line = lineAround(log(), offset);
    const int inLine = offset - line.start;
    // Sentences are answered as whole lines too. In "ab\ncd", offset 1 gives 0 to 3; offset 4
    // gives 3 to 5, since the last line has no "\n" and the end is held to the length.
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary
        || type == QAccessible::SentenceBoundary) {
        // A line with its "\n", as a text box gives it.
        *start = line.start;
        *end = std::min(length, line.start + int(line.text.size()) + 1);
        return;
    }
    const QTextBoundaryFinder::BoundaryType kind =
        type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme;
    // Here offset is on the "\n" or at the end of the log, where the piece comes out empty.
    if (inLine >= line.text.size()) {
        *start = offset;
        *end = std::min(length, offset + 1); // the "\n"
        return;
    }
    // The finder sees one line, so its positions are relative to line.start. For a word in "ab cd"
    // with inLine 4, it goes back to 3 and forward to 5; a result of -1 falls back to the line's
    // own edge.
    QTextBoundaryFinder finder(kind, line.text);
    finder.setPosition(inLine);
    int from = inLine;
    if (!finder.isAtBoundary())
        from = int(finder.toPreviousBoundary());
    finder.setPosition(inLine);
    const int to = int(finder.toNextBoundary());
    *start = line.start + std::max(0, from);
    *end = line.start + (to < 0 ? int(line.text.size()) : to);
}

QRect ChatLogAccessible::characterRect(int offset) const
{
    const QRect rect = log()->characterRect(offset);
    if (rect.isNull())
        return QRect();
    // The log answers in viewport coordinates while accessibility clients use screen ones;
    // offsetAtPoint maps the other way.
    return QRect(log()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int ChatLogAccessible::offsetAtPoint(const QPoint &point) const
{
    return log()->offsetAt(log()->viewport()->mapFromGlobal(point));
}

void ChatLogAccessible::scrollToSubstring(int startIndex, int) { log()->showOffset(startIndex); }
