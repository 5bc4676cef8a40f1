#pragma once

#include "app/controls/TextAccessible.h"

class ChatLog;

// The chat log as screen readers and magnifiers see it: an editable-text
// object that is read-only, whose text is the log as shown (one "\n" between
// lines), with its caret, selection and the place of every character in
// view on the screen.
class ChatLogAccessible : public TextAccessible
{
public:
    explicit ChatLogAccessible(ChatLog *log);

    // Makes Qt give every chat log this interface; safe to call again.
    static void install();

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
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

protected:
    void pieceAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override;

private:
    ChatLog *log() const;
};
