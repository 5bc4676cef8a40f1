/*
 * Finds the text before, at and after an offset through pieceAt(), which a subclass supplies. A
 * neighbour takes two calls: one for the piece around the offset, one for the piece touching its
 * edge. Pieces are half-open, so the end of one is an offset within the next.
 */
#include "app/controls/TextAccessible.h"

TextAccessible::TextAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{ }

void *TextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                     int *endOffset) const
{
    pieceAt(offset, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString TextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    int start = 0;
    int end = 0;
    pieceAt(offset, boundaryType, &start, &end);
    if (start == 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    // With pieces [0, 4) and [4, 9), offset 6 gives start 4, and 3 lies in the piece before.
    pieceAt(start - 1, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString TextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                        int *endOffset) const
{
    int start = 0;
    int end = 0;
    pieceAt(offset, boundaryType, &start, &end);
    // The last piece has nothing after it: the answer is an empty range at the text's end.
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    pieceAt(end, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString TextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One look for the whole text.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
