/*
 * Gives screen readers and other assistive tools the one-line box as editable text. Questions
 * about text, caret, selection and places on screen are answered from the EntryLine at the time of
 * the call, and offsets count UTF-16 units, as the box's own positions do. Changes go through the
 * box's replace, so its length limit and its change signals hold for them as for other edits.
 * install() comes first: it registers this class for EntryLine through installFor.
 */
#include "app/controls/EntryLineAccessible.h"

#include "app/controls/EntryLine.h"
#include "app/controls/EntryText.h"

EntryLineAccessible::EntryLineAccessible(EntryLine *line)
    : TextAccessible(line, QAccessible::EditableText)
{ }

void EntryLineAccessible::install() { installFor<EntryLineAccessible, EntryLine>(); }

EntryLine *EntryLineAccessible::line() const { return static_cast<EntryLine *>(widget()); }

void *EntryLineAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a bare void pointer and takes it for the interface it asked for, so the cast
    // must come first: with several base classes, that part of the object may lie at another
    // address than this.
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return TextAccessible::interface_cast(type);
}

QAccessible::State EntryLineAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    state.multiLine = false;
    return state;
}

QString EntryLineAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return line()->text();
    return QAccessibleWidget::text(type);
}

void EntryLineAccessible::setText(QAccessible::Text type, const QString &text)
{
    // Replaces the whole range instead of calling the box's setText, which would drop the undo
    // steps. Text longer than MaxLength leaves the old text as it was.
    if (type == QAccessible::Value)
        line()->replace(0, characterCount(), text);
    else
        QAccessibleWidget::setText(type, text);
}

void EntryLineAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // The box has at most one selection, index 0; another index, or no selection, gives the empty
    // range 0 to 0.
    if (selectionIndex == 0 && line()->hasSelectedText()) {
        *startOffset = line()->selectionStart();
        *endOffset = *startOffset + line()->selectionLength();
    }
}

int EntryLineAccessible::selectionCount() const { return line()->hasSelectedText() ? 1 : 0; }

void EntryLineAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void EntryLineAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        line()->deselect();
}

void EntryLineAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The caret ends at endOffset, even backwards: 5 to 2 gives length -3, with the caret at 2.
    if (selectionIndex == 0)
        line()->setSelection(startOffset, endOffset - startOffset);
}

int EntryLineAccessible::cursorPosition() const { return line()->cursorPosition(); }

void EntryLineAccessible::setCursorPosition(int position) { line()->setCursorPosition(position); }

QString EntryLineAccessible::text(int startOffset, int endOffset) const
{
    const int length = characterCount();
    const int from = std::clamp(startOffset, 0, length);
    // A negative end means the end of the text. The lower bound is from, so a reversed range gives
    // an empty string: 4 to 2 in ten characters becomes 4 to 4.
    const int to = endOffset < 0 ? length : std::clamp(endOffset, from, length);
    return line()->text().mid(from, to - from);
}

int EntryLineAccessible::characterCount() const { return int(line()->text().size()); }

void EntryLineAccessible::pieceAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    const EntryText &text = line()->entryText();
    offset = std::clamp(offset, 0, characterCount());
    qsizetype from = 0;
    qsizetype to = text.size();
    switch (type) {
    case QAccessible::CharBoundary:
        // A character as the caret moves over it: a letter with its marks.
        to = text.nextCharacter(offset);
        // Stepping back from the end finds the start even when offset lies inside the character:
        // for a letter at 0 with its mark at 1, offset 1 gives 0 to 2.
        from = text.previousCharacter(to);
        break;
    case QAccessible::WordBoundary: text.wordAround(offset, &from, &to); break;
    default:
        // One line: a sentence, a paragraph or a line is all of it.
        break;
    }
    *start = int(from);
    *end = int(to);
}

QRect EntryLineAccessible::characterRect(int offset) const
{
    const QRect rect = line()->characterRect(offset);
    if (rect.isNull())
        return QRect();
    return QRect(line()->mapToGlobal(rect.topLeft()), rect.size());
}

int EntryLineAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint at = line()->mapFromGlobal(point);
    // Checked first, since positionAt gives the nearest position even for a point outside the box.
    if (!line()->rect().contains(at))
        return -1;
    return line()->positionAt(at);
}

void EntryLineAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The view follows the caret: taken to the end and then to the start,
    // it shows as much of the text as fits, from its start.
    line()->setCursorPosition(endIndex);
    line()->setCursorPosition(startIndex);
}

void EntryLineAccessible::deleteText(int startOffset, int endOffset)
{
    line()->replace(startOffset, endOffset, QString());
}

// The empty range from offset to offset removes nothing, so the text is only put in.
void EntryLineAccessible::insertText(int offset, const QString &text) { line()->replace(offset, offset, text); }

void EntryLineAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    line()->replace(startOffset, endOffset, text);
}
