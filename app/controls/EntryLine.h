#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

#include "app/controls/EntryEditor.h"
#include "app/controls/EntrySlice.h"
#include "app/controls/EntryText.h"

class QMenu;
class QStyleOptionFrame;

// The one-line box where the user types a chat line. It tells of each key
// that gives one character (one UTF-16 unit), and of Enter, before it takes
// the key (keyPress); an input method's commit comes by no key and is not
// told. What the keys do to the text is its editor's (EntryEditor); the box
// paints, takes the mouse, input methods and drags, and tells each change.
//
// It holds at most MaxLength characters (UTF-16 units). Text that would make
// it longer, be it typed, pasted, dropped, set or given by an input method or
// a screen reader, is refused whole and told by textRefused: never cut short
// without a word.
//
// However long its text, a key costs what the few thousand characters around
// the caret cost: only that slice is laid out and drawn (EntrySlice), where a
// line edit lays out its whole text at every change, a third of a second at a
// million characters.
class EntryLine : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)

public:
    static constexpr int MaxLength = EntryEditor::MaxLength;
    // Without input for this long, the caret stops blinking (the desktop's
    // usual blink timeout).
    static constexpr int DefaultBlinkTimeoutMs = 10000;
    static void setBlinkTimeoutMs(int milliseconds);

    explicit EntryLine(QWidget *parent = nullptr);
    ~EntryLine() override;

    QString text() const { return m_text.text(); }
    // The text with its caret, selection and boundaries.
    const EntryText &entryText() const { return m_text; }
    // Puts text in place of all (the caret at its end, the undo steps gone),
    // unless it is longer than MaxLength: then nothing changes and
    // textRefused is told. No keyPress.
    void setText(const QString &text);
    // Empties the box as an edit of its own, which Undo brings back.
    void clear();

    int cursorPosition() const { return int(m_text.cursor()); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_text.hasSelection(); }
    QString selectedText() const { return m_text.selectedText(); }
    // -1 without a selection, as a line edit does.
    int selectionStart() const { return hasSelectedText() ? int(m_text.selectionStart()) : -1; }
    int selectionLength() const { return int(m_text.selectionEnd() - m_text.selectionStart()); }
    // Selects length characters from start; the caret ends at start + length
    // (a negative length selects backwards).
    void setSelection(int start, int length);
    void selectAll();
    void deselect();

    // Puts text in place of the selection, or at the caret, if the result
    // fits in MaxLength (else textRefused); returns whether it was taken.
    bool insert(const QString &text);
    // Replaces the characters [from, to) by text, if the result fits.
    bool replace(int from, int to, const QString &text);

    bool isUndoAvailable() const { return m_text.canUndo(); }
    bool isRedoAvailable() const { return m_text.canRedo(); }
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();

    // Where a character is drawn, in the box's coordinates; an empty rectangle
    // when it is out of view.
    QRect characterRect(int position) const;
    // The caret position nearest a point in the box's coordinates.
    int positionAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // Told after every change of the text, by the user or the program.
    void textChanged(const QString &text);
    // The typed character's code: 13 for Enter.
    void keyPress(int characterCode);
    // Text that would have made the line longer than MaxLength was refused.
    void textRefused();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Tells what an editor call did, or textRefused; false when refused.
    bool tell(const EntryEditor::Result &result);
    QMenu *createContextMenu();

    // The change of text, caret and selection that an edit made, told to the
    // screen, the accessibility tree, the input method and the signals; an
    // action of several edits is told as one, with one textChanged.
    void afterEdit(const QList<EntryText::Change> &changes);
    void afterCaretMove(qsizetype oldCursor, qsizetype oldStart, qsizetype oldEnd);
    // Draws anew and tells the input method, the caret shown again.
    void showChange();
    void moveCaret(qsizetype position, bool keepAnchor);
    // Drags the selection out as text; moved elsewhere, it leaves the line.
    void dragSelectionAway();

    void initFrameOption(QStyleOptionFrame *option) const;
    // The box's size for text of the given size, with margins and frame.
    QSize frameSizeFor(const QSize &text) const;
    // The rectangle the text is drawn in, inside the frame and margins.
    QRect textRect() const;
    int textTop() const;
    // The part of the text an input method is given around the caret.
    EntryText::Span inputMethodWindow() const;
    // The laid out slice, brought up to date.
    const EntrySlice &slice() const;
    int caretX() const;
    // After an edit or anything the user did: the caret is shown and blinks
    // anew, until the blink timeout.
    void restartBlinking();
    // The desktop's flash time changed.
    void followFlashTime();
    void blinkIfDue();

    EntryText m_text;
    EntryEditor m_editor;

    // A cache of what paints: mutable.
    mutable EntrySlice m_slice{m_text};

    bool m_caretShown = true;
    QBasicTimer m_blink;
    QElapsedTimer m_sinceInput;
    QBasicTimer m_dragScroll;
    QElapsedTimer m_doubleClicked;
    QPoint m_doubleClickAt;
    QPoint m_lastMouse;
    bool m_selecting = false;
    bool m_dragPending = false;
    int m_dropPosition = -1;
};
