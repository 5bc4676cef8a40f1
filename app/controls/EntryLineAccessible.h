#pragma once

#include "app/controls/TextAccessible.h"

class EntryLine;

// The entry line as screen readers see it: a one-line editable text, with
// its caret and selection, the place of every character in view, and edits
// that go the same checked way as the keyboard's (text past the entry line's
// bound is refused whole).
class EntryLineAccessible : public TextAccessible, public QAccessibleEditableTextInterface
{
public:
    explicit EntryLineAccessible(EntryLine *line);

    // Makes Qt give every entry line this interface; safe to call again.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

protected:
    void pieceAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override;

private:
    EntryLine *line() const;
};
