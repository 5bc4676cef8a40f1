/*
 * Presents the chat log to accessibility clients by passing each question on to the ChatLog
 * widget, so nothing about the text, caret or selection is kept here. Offsets count UTF-16 units
 * of the shown text. pieceAt turns an offset into a line and a place in it, looks for boundaries
 * in that one line, and turns them back into offsets of the whole text.
 */
#include "app/controls/ChatLogAccessible.h"

#include <QTextBoundaryFinder>

#include "app/controls/ChatLog.h"

ChatLogAccessible::ChatLogAccessible(ChatLog *log)
    : TextAccessible(log, QAccessible::EditableText)
{ }

void ChatLogAccessible::install() { installFor<ChatLogAccessible, ChatLog>(); }

ChatLog *ChatLogAccessible::log() const { return static_cast<ChatLog *>(widget()); }

QAccessible::State ChatLogAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The role given to the base is EditableText, so this flag is what says that nothing can be
    // typed here.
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
    // The log has at most one selection, so any other index leaves both offsets at 0.
    if (selectionIndex == 0 && log()->hasSelection())
        log()->selection(startOffset, endOffset);
}

int ChatLogAccessible::selectionCount() const { return log()->hasSelection() ? 1 : 0; }

void ChatLogAccessible::addSelection(int startOffset, int endOffset) { log()->setSelection(startOffset, endOffset); }

void ChatLogAccessible::removeSelection(int selectionIndex)
{
    // Setting the caret to where it already stands gives up the selection without moving the
    // caret.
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
    // The length itself is allowed: it is the place after the last character.
    offset = std::clamp(offset, 0, length);
    if (type == QAccessible::NoBoundary) {
        *start = 0;
        *end = length;
        return;
    }
    const qsizetype index = log()->lineAt(offset);
    const QString line = log()->shownLine(index);
    const int lineStart = log()->lineStart(index);
    const int inLine = offset - lineStart;
    // In "ab\ncd", offset 1 gives 0 to 3 and offset 4 gives 3 to 5; the min is needed because the
    // last line has no "\n".
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary
        || type == QAccessible::SentenceBoundary) {
        // A line with its "\n", as a text box gives it.
        *start = lineStart;
        *end = std::min(length, lineStart + int(line.size()) + 1);
        return;
    }
    const QTextBoundaryFinder::BoundaryType kind =
        type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme;
    if (inLine >= line.size()) {
        *start = offset;
        *end = std::min(length, offset + 1); // the "\n"
        return;
    }
    QTextBoundaryFinder finder(kind, line);
    finder.setPosition(inLine);
    int from = inLine;
    if (!finder.isAtBoundary())
        from = int(finder.toPreviousBoundary());
    // toPreviousBoundary may have moved the finder, so it is set back before looking forwards.
    finder.setPosition(inLine);
    const int to = int(finder.toNextBoundary());
    *start = lineStart + std::max(0, from);
    *end = std::min(length, lineStart + (to < 0 ? int(line.size()) : to));
}

QRect ChatLogAccessible::characterRect(int offset) const
{
    const QRect rect = log()->characterRect(offset);
    // Mapped to the screen, a null rectangle would pick up a position.
    if (rect.isNull())
        return QRect();
    return QRect(log()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int ChatLogAccessible::offsetAtPoint(const QPoint &point) const
{
    return log()->offsetAt(log()->viewport()->mapFromGlobal(point));
}

void ChatLogAccessible::scrollToSubstring(int startIndex, int) { log()->showOffset(startIndex); }
