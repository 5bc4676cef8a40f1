#pragma once

#include <QAccessibleWidget>

class ChatLog;

// The chat log as screen readers and magnifiers see it: an editable-text
// object that is read-only, whose text is the log as shown (one "\n" between
// lines), with its caret, selection and the place of every character in
// view on the screen.
class ChatLogAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ChatLogAccessible(ChatLog *log);

    // Makes Qt give every chat log this interface; safe to call again.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    ChatLog *log() const;
    // The piece of the given kind around offset: [*start, *end).
    void pieceAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const;
};
