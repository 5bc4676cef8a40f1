/*
 * Draws and edits a single line of text, turning keys, input methods, mouse, menu and drops into
 * changes of m_text, which holds the line with its caret, selection and undo steps. An edit ends
 * in afterEdit, and a mere move of the caret or selection in afterCaretMove; both tell screen
 * readers, the input method and the repaint. Positions on the screen come from m_slice, which must
 * follow a change before it is asked again. Text that would make the line longer than MaxLength is
 * refused whole and told by textRefused.
 */
#include "app/EntryLine.h"

#include <QAccessible>
#include <QClipboard>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextCharFormat>

#include <functional>

#include "app/EntryLineAccessible.h"

namespace {

// The room a line edit leaves between its frame and its text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// How much text around the caret an input method sees.
constexpr qsizetype kInputMethodReach = 1024;

// While the mouse selects beyond an edge, the view moves on this often.
constexpr int kDragScrollMs = 50;

// One value for all boxes; a new one counts from the next check in blinkIfDue or timerEvent.
int g_blinkTimeoutMs = EntryLine::DefaultBlinkTimeoutMs;

// Typed text that the box takes, as a line edit takes it: printable
// characters and format characters, not the control codes that Ctrl with a
// letter gives (Ctrl with Alt is AltGr on some keyboards and types).
bool isTypedText(const QKeyEvent *event)
{
    // Keys such as Shift alone carry no text and so type nothing.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Asked before the modifiers, so a format character such as the zero-width joiner is taken
    // even with Ctrl held; isPrint would refuse it.
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The modifiers are compared whole, not bit by bit, so Ctrl together with Alt goes on to the
    // test below.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A character beyond 16 bits arrives as two units, and the first alone does not count as
    // printable: U+1F600 comes as D83D DE00 and passes by the surrogate test.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse
        || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// What the editing keys do, and the standard keys that ask for it.
enum class Editing {
    // Next and Previous stand for the Right and Left keys here; runEditingKey turns them round in
    // a text that reads from the right.
    NextCharacter, PreviousCharacter, SelectNextCharacter, SelectPreviousCharacter,
    NextWord, PreviousWord, SelectNextWord, SelectPreviousWord,
    Start, End, SelectToStart, SelectToEnd, SelectAll, Deselect,
    Copy, Cut, Paste, Undo, Redo,
    DeleteWordBack, DeleteWordForward, DeleteToEnd, DeleteForward,
};

struct EditingKey
{
    QKeySequence::StandardKey key;
    Editing editing;
};

// Start of line, block and document are one place in a single line, so several standard keys share
// an action. The first matching entry wins, so the order counts if a platform gives one key two
// meanings.
constexpr EditingKey kEditingKeys[] = {
    {QKeySequence::MoveToNextChar, Editing::NextCharacter},
    {QKeySequence::MoveToPreviousChar, Editing::PreviousCharacter},
    {QKeySequence::SelectNextChar, Editing::SelectNextCharacter},
    {QKeySequence::SelectPreviousChar, Editing::SelectPreviousCharacter},
    {QKeySequence::MoveToNextWord, Editing::NextWord},
    {QKeySequence::MoveToPreviousWord, Editing::PreviousWord},
    {QKeySequence::SelectNextWord, Editing::SelectNextWord},
    {QKeySequence::SelectPreviousWord, Editing::SelectPreviousWord},
    {QKeySequence::MoveToStartOfLine, Editing::Start},
    {QKeySequence::MoveToStartOfBlock, Editing::Start},
    {QKeySequence::MoveToStartOfDocument, Editing::Start},
    {QKeySequence::MoveToEndOfLine, Editing::End},
    {QKeySequence::MoveToEndOfBlock, Editing::End},
    {QKeySequence::MoveToEndOfDocument, Editing::End},
    {QKeySequence::SelectStartOfLine, Editing::SelectToStart},
    {QKeySequence::SelectStartOfBlock, Editing::SelectToStart},
    {QKeySequence::SelectStartOfDocument, Editing::SelectToStart},
    {QKeySequence::SelectEndOfLine, Editing::SelectToEnd},
    {QKeySequence::SelectEndOfBlock, Editing::SelectToEnd},
    {QKeySequence::SelectEndOfDocument, Editing::SelectToEnd},
    {QKeySequence::SelectAll, Editing::SelectAll},
    {QKeySequence::Deselect, Editing::Deselect},
    {QKeySequence::Copy, Editing::Copy},
    {QKeySequence::Cut, Editing::Cut},
    {QKeySequence::Paste, Editing::Paste},
    {QKeySequence::Undo, Editing::Undo},
    {QKeySequence::Redo, Editing::Redo},
    {QKeySequence::DeleteStartOfWord, Editing::DeleteWordBack},
    {QKeySequence::DeleteEndOfWord, Editing::DeleteWordForward},
    {QKeySequence::DeleteEndOfLine, Editing::DeleteToEnd},
    {QKeySequence::Delete, Editing::DeleteForward},
};

const EditingKey *editingKeyOf(const QKeyEvent *event)
{
    for (const EditingKey &binding : kEditingKeys) {
        // The match goes by the platform's own bindings, which is why the table names no actual
        // keys.
        if (event->matches(binding.key))
            return &binding;
    }
    return nullptr;
}

// Backspace, with Shift too, as a line edit takes it; it is no standard key
// with Shift.
bool isBackspace(const QKeyEvent *event)
{
    // Any modifier but Shift and the keypad's makes it no plain Backspace; with Ctrl it can still
    // be found in the table, where the platform binds it to DeleteStartOfWord.
    return event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

} // namespace

EntryLine::EntryLine(QWidget *parent)
    : QWidget(parent)
{
    EntryLineAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute the widget would get no input method events, and composed text could
    // not be entered.
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setBackgroundRole(QPalette::Base);
    // A changed flash time in the desktop's settings takes effect at once, not just at the next
    // key.
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, &EntryLine::followFlashTime);
}

EntryLine::~EntryLine() = default;

// ---- The text and its caret, from the program ----

void EntryLine::setText(const QString &text)
{
    // Text that is too long leaves the old line standing; nothing is cut to fit.
    if (text.size() > MaxLength) {
        emit textRefused();
        return;
    }
    m_slice.startAtBeginning();
    afterEdit(m_text.setText(text));
}

void EntryLine::clear()
{
    if (!m_text.text().isEmpty())
        afterEdit(m_text.replace(0, m_text.size(), QString()));
}

void EntryLine::setCursorPosition(int position) { moveCaret(position, false); }

void EntryLine::setSelection(int start, int length)
{
    // The old state has to be read before select changes it, as afterCaretMove finds out by
    // comparison what moved.
    const qsizetype oldCursor = m_text.cursor();
    const qsizetype oldStart = m_text.selectionStart();
    const qsizetype oldEnd = m_text.selectionEnd();
    // The length counts from the clamped start: start -3 and length 5 select 0 to 5, not 0 to 2. A
    // negative length reaches back: start 8 and length -3 give select(8, 5).
    const qsizetype from = std::clamp<qsizetype>(start, 0, m_text.size());
    m_text.select(from, std::clamp<qsizetype>(from + length, 0, m_text.size()));
    afterCaretMove(oldCursor, oldStart, oldEnd);
}

void EntryLine::selectAll() { setSelection(0, int(m_text.size())); }

// Setting the caret where it already is, without keeping the anchor, drops the selection.
void EntryLine::deselect() { moveCaret(m_text.cursor(), false); }

bool EntryLine::fits(qsizetype removed, qsizetype inserted) const
{
    // Counted in UTF-16 units, so an emoji may take two. Taking off the removed part first lets a
    // full line still be overtyped: 3 units out and 3 in always fit.
    return m_text.size() - removed + inserted <= MaxLength;
}

bool EntryLine::insert(const QString &text)
{
    return replace(int(m_text.selectionStart()), int(m_text.selectionEnd()), text);
}

bool EntryLine::replace(int from, int to, const QString &text)
{
    // The end is clamped to no less than the start, so a reversed range becomes an insertion: from
    // 8 to 5 inserts at 8.
    const qsizetype start = std::clamp<qsizetype>(from, 0, m_text.size());
    return edit(start, std::clamp<qsizetype>(to, start, m_text.size()), text, EntryText::Kind::Other);
}

// The limit is checked here for typing, pasting, drops and input methods alike. On false the line,
// caret and selection are as before, and the caller decides what becomes of its event.
bool EntryLine::edit(qsizetype from, qsizetype to, const QString &text, EntryText::Kind kind)
{
    if (!fits(to - from, text.size())) {
        emit textRefused();
        return false;
    }
    afterEdit(m_text.replace(from, to, text, kind));
    return true;
}

void EntryLine::undo()
{
    if (m_text.canUndo())
        afterEdit(m_text.undo());
}

void EntryLine::redo()
{
    if (m_text.canRedo())
        afterEdit(m_text.redo());
}

void EntryLine::copy() const
{
    // With nothing selected the clipboard keeps what it has.
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void EntryLine::cut()
{
    if (!hasSelectedText())
        return;
    // Copied first, since the selected text is gone after the removal. A removal needs no check
    // against the limit.
    copy();
    afterEdit(m_text.replaceSelection(QString()));
}

void EntryLine::paste()
{
    const QString clip = QGuiApplication::clipboard()->text();
    // An empty clipboard, or one that holds no text, leaves the selection alone; inserting an
    // empty string would delete it.
    if (!clip.isEmpty())
        insert(clip);
}

void EntryLine::shareSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only some window systems, such as X11, have this second clipboard that the middle button
    // pastes from. An empty selection does not wipe out what another program put there.
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// ---- What every change tells ----

void EntryLine::afterEdit(const EntryText::Change &change)
{
    // Replacing text by the same text may move the caret but is no change of the text, so the text
    // events and the signal are left out.
    const bool textChanged = change.removed != change.inserted;
    // This comes before the events below: a screen reader told of the change may ask at once where
    // a character is, and characterRect answers from m_slice.
    m_slice.follow(change);
    if (textChanged) {
        // Overtyping "cat" with "dog" is told as one update, not as a removal and an insertion. In
        // the last branch there must be inserted text: the two strings differ and the removed one
        // is empty.
        if (!change.removed.isEmpty() && !change.inserted.isEmpty()) {
            QAccessibleTextUpdateEvent event(this, int(change.position), change.removed, change.inserted);
            QAccessible::updateAccessibility(&event);
        } else if (!change.removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, int(change.position), change.removed);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextInsertEvent event(this, int(change.position), change.inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    // A caret whose number stays the same is told too if the text changed: Delete at 4 leaves it
    // at 4, before another character.
    if (change.oldCursor != m_text.cursor() || textChanged) {
        QAccessibleTextCursorEvent event(this, cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
    showChange();
    // Emitted last, when the view and the listeners are up to date, so a slot that reads or
    // changes the line finds it settled. The local variable hides the signal's name, hence the
    // this.
    if (textChanged)
        emit this->textChanged(text());
}

void EntryLine::moveCaret(qsizetype position, bool keepAnchor)
{
    // Read before setCursor, for the comparison in afterCaretMove.
    const qsizetype oldCursor = m_text.cursor();
    const qsizetype oldStart = m_text.selectionStart();
    const qsizetype oldEnd = m_text.selectionEnd();
    m_text.setCursor(position, keepAnchor);
    afterCaretMove(oldCursor, oldStart, oldEnd);
}

void EntryLine::afterCaretMove(qsizetype oldCursor, qsizetype oldStart, qsizetype oldEnd)
{
    const bool selectionMoved = oldStart != m_text.selectionStart() || oldEnd != m_text.selectionEnd();
    // A move that leads nowhere, such as Left at the start of the line, sends no event and asks
    // for no repaint.
    if (!selectionMoved && oldCursor == m_text.cursor())
        return;
    // The selection event carries the caret's position as well, so one event is enough for both.
    if (selectionMoved) {
        QAccessibleTextSelectionEvent event(this, int(m_text.selectionStart()), int(m_text.selectionEnd()));
        event.setCursorPosition(cursorPosition());
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextCursorEvent event(this, cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
    showChange();
}

void EntryLine::showChange()
{
    // The input method serves the widget with the focus, so a change made by the program in an
    // unfocused box does not concern it.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    restartBlinking();
    update();
}

// ---- Keys ----

bool EntryLine::event(QEvent *event)
{
    // Whatever the user does in the box, the caret blinks again.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::InputMethod)
        restartBlinking();
    // Qt sends this before it looks for a shortcut. Accepting it makes the key arrive as an
    // ordinary key press, so a window shortcut on Ctrl+Z, say, does not take the box's own undo
    // away.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEditingKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool EntryLine::isEditingKey(const QKeyEvent *event) const
{
    if (editingKeyOf(event))
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::KeypadModifier) {
        // Keys that stand for characters have codes below Key_Escape, and the special keys start
        // there. A shortcut on a single letter therefore cannot swallow that letter while the user
        // types.
        if (event->key() < Qt::Key_Escape)
            return true;
        // Tab, Enter, Escape, Up and Down are not claimed, so shortcuts on them still work while
        // the box has the focus.
        switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool EntryLine::runEditingKey(const QKeyEvent *event)
{
    // Looked up first: a typed letter, the most frequent key, goes no further.
    const EditingKey *binding = editingKeyOf(event);
    // False hands the key back to keyPressEvent, which then tries it as typed text.
    if (!binding && !isBackspace(event))
        return false;
    // The state before the key acts: moves start from it, and the end of the method compares the
    // selection with it.
    const qsizetype cursor = m_text.cursor();
    const qsizetype size = m_text.size();
    const bool selection = m_text.hasSelection();
    const qsizetype selectionStart = m_text.selectionStart();
    const qsizetype selectionEnd = m_text.selectionEnd();
    // Deletes the selection if there is one, else [from, to).
    const auto erase = [this, selection](qsizetype from, qsizetype to, EntryText::Kind kind) {
        // With a selection, the range and the kind the caller gave do not matter: Backspace,
        // Delete and the word keys all remove just what is selected.
        if (selection)
            afterEdit(m_text.replaceSelection(QString()));
        else if (from != to)
            afterEdit(m_text.replace(from, to, QString(), kind));
    };
    // No table entry at this point means Backspace, the only other key let through above.
    if (!binding) {
        // One code point back, as Backspace takes the last mark off a letter
        // and the last letter of a word typed in parts; a surrogate pair whole.
        qsizetype from = cursor - 1;
        // In "a" followed by U+1F600 the caret at 3 gives 2, a low surrogate with its high one at
        // 1, so units 1 and 2 go together. Removing one alone would leave a broken character.
        if (from > 0 && m_text.text().at(from).isLowSurrogate() && m_text.text().at(from - 1).isHighSurrogate())
            --from;
        // At the start of the line from is -1 and becomes 0, an empty range, so nothing is erased,
        // yet the key counts as taken.
        erase(std::max<qsizetype>(0, from), cursor, EntryText::Kind::DeletingBack);
        return true;
    }
    // The arrow keys go the way the text reads: Right goes back in a text
    // that reads from the right.
    const bool backwards = m_text.readsFromRight();
    const qsizetype nextCharacter = backwards ? m_text.previousCharacter(cursor) : m_text.nextCharacter(cursor);
    const qsizetype previousCharacter = backwards ? m_text.nextCharacter(cursor) : m_text.previousCharacter(cursor);
    // A function rather than a value, so that the search for a word's edge runs only for the keys
    // that need it.
    const auto nextWord = [this, backwards, cursor] {
        return backwards ? m_text.previousWordStart(cursor) : m_text.nextWordStart(cursor);
    };
    const auto previousWord = [this, backwards, cursor] {
        return backwards ? m_text.nextWordStart(cursor) : m_text.previousWordStart(cursor);
    };
    switch (binding->editing) {
    case Editing::NextCharacter:
        // Without Shift the arrow only ends a selection, at the side it points to: with 2 to 5
        // selected, Right puts the caret at 5, not at 6, and at 2 in a text that reads from the
        // right.
        moveCaret(selection ? (backwards ? selectionStart : selectionEnd) : nextCharacter, false);
        break;
    case Editing::PreviousCharacter:
        moveCaret(selection ? (backwards ? selectionEnd : selectionStart) : previousCharacter, false);
        break;
    case Editing::SelectNextCharacter:
        moveCaret(nextCharacter, true);
        break;
    case Editing::SelectPreviousCharacter:
        moveCaret(previousCharacter, true);
        break;
    case Editing::NextWord:
        // Unlike the plain arrows, the word keys move on from the caret even when there is a
        // selection.
        moveCaret(nextWord(), false);
        break;
    case Editing::PreviousWord:
        moveCaret(previousWord(), false);
        break;
    case Editing::SelectNextWord:
        moveCaret(nextWord(), true);
        break;
    case Editing::SelectPreviousWord:
        moveCaret(previousWord(), true);
        break;
    case Editing::Start:
        // Start and End mean the ends of the text in either reading direction, so they are not
        // turned round.
        moveCaret(0, false);
        break;
    case Editing::End:
        moveCaret(size, false);
        break;
    case Editing::SelectToStart:
        moveCaret(0, true);
        break;
    case Editing::SelectToEnd:
        moveCaret(size, true);
        break;
    case Editing::SelectAll:
        selectAll();
        break;
    case Editing::Deselect:
        deselect();
        break;
    case Editing::Copy:
        copy();
        break;
    case Editing::Cut:
        cut();
        break;
    case Editing::Paste:
        paste();
        break;
    case Editing::Undo:
        undo();
        break;
    case Editing::Redo:
        redo();
        break;
    case Editing::DeleteWordBack:
        // Deleting goes by the order of the text, not by the screen: back is towards position 0
        // even in a text that reads from the right.
        erase(m_text.previousWordStart(cursor), cursor, EntryText::Kind::Other);
        break;
    case Editing::DeleteWordForward:
        erase(cursor, m_text.nextWordStart(cursor), EntryText::Kind::Other);
        break;
    case Editing::DeleteToEnd:
        erase(cursor, size, EntryText::Kind::Other);
        break;
    case Editing::DeleteForward:
        // The end is the one nextCharacter gives, whereas Backspace above works out its own step
        // of one code point.
        erase(cursor, m_text.nextCharacter(cursor), EntryText::Kind::DeletingForward);
        break;
    }
    // What the keys select is the system's selection, as what the mouse selects.
    if (m_text.hasSelection() && (selectionStart != m_text.selectionStart() || selectionEnd != m_text.selectionEnd()))
        shareSelection();
    // True even if nothing changed, as for Delete at the end of the line, so the key does not go
    // on to the window.
    return true;
}

void EntryLine::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Told before the key takes effect, so a listener still sees the line as it was. The code may
    // be a control code, and a character of two UTF-16 units is not told at all.
    if (typed.size() == 1)
        emit keyPress(typed.at(0).unicode());
    else if (typed.isEmpty() && enter)
        emit keyPress(13);
    // Editing keys come first, as some carry text of their own, such as Backspace with its control
    // code.
    if (runEditingKey(event)) {
        event->accept();
        return;
    }
    if (!enter && isTypedText(event)) {
        // The selection is overtyped. The key is accepted even if the line is full and edit
        // refuses it: it was meant for the box all the same.
        edit(m_text.selectionStart(), m_text.selectionEnd(), typed, EntryText::Kind::Typing);
        event->accept();
        return;
    }
    // Enter, Escape, Tab, Up and the rest go on to the window.
    event->ignore();
}

// ---- Input methods ----

EntryText::Span EntryLine::inputMethodWindow() const { return m_text.around(m_text.cursor(), kInputMethodReach); }

void EntryLine::inputMethodEvent(QInputMethodEvent *event)
{
    // Taken before the commit, which moves the caret and with it the window. The event's selection
    // counts from the window the input method was given: with a start of 900, its position 10 is
    // 910.
    const qsizetype windowStart = inputMethodWindow().start;
    const QString commit = event->commitString();
    // An empty commit with a replacement length is a deletion asked for by the input method.
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        qsizetype from = m_text.selectionStart();
        qsizetype to = m_text.selectionEnd();
        // The replacement counts from the caret, not from the window: at caret 10, start -3 and
        // length 3 replace 7 to 10. Without one, the commit replaces the selection.
        if (event->replacementStart() != 0 || event->replacementLength() != 0) {
            from = std::clamp<qsizetype>(m_text.cursor() + event->replacementStart(), 0, m_text.size());
            to = std::clamp<qsizetype>(from + event->replacementLength(), from, m_text.size());
        }
        if (!edit(from, to, commit, EntryText::Kind::Typing)) {
            // Refused whole: what was being composed goes with it.
            m_slice.setPreedit(QString(), {});
            update();
            event->accept();
            return;
        }
    }
    const auto attributes = event->attributes();
    for (const QInputMethodEvent::Attribute &attribute : attributes) {
        // While something is being composed, a selection from the input method is not applied to
        // the line.
        if (attribute.type == QInputMethodEvent::Selection && event->preeditString().isEmpty()) {
            // Positions in the text the input method was given.
            setSelection(int(windowStart + attribute.start), attribute.length);
        }
    }
    // Set after the commit, so the composed text appears at the caret's new place. It is kept in
    // the view only and is no part of m_text; an empty string ends the composing.
    m_slice.setPreedit(event->preeditString(), attributes);
    update();
    event->accept();
}

QVariant EntryLine::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const auto [windowStart, windowEnd] = inputMethodWindow();
    const qsizetype cursor = m_text.cursor();
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
        return QRect(textRect().left() + caretX(), textTop(), 1, fontMetrics().height());
    case Qt::ImAnchorRectangle: {
        const QRect at = characterRect(int(m_text.anchor()));
        // An anchor out of view or at the end of the line has no character rectangle; the caret's
        // stands in for it.
        return at.isEmpty() ? inputMethodQuery(Qt::ImCursorRectangle) : QVariant(QRect(at.topLeft(), QSize(1, at.height())));
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Positions are told relative to the window, to match the surrounding text handed out
        // below; only ImAbsolutePosition counts from the start of the line.
        return int(cursor - windowStart);
    case Qt::ImAnchorPosition:
        // The anchor of a long selection may lie far outside the window: with a window from 900 to
        // 2900, an anchor at 0 is told as 0, the window's start, rather than -900.
        return int(std::clamp(m_text.anchor(), windowStart, windowEnd) - windowStart);
    case Qt::ImSurroundingText:
        return m_text.text().mid(windowStart, windowEnd - windowStart);
    case Qt::ImCurrentSelection: {
        const qsizetype from = std::clamp(m_text.selectionStart(), windowStart, windowEnd);
        const qsizetype to = std::clamp(m_text.selectionEnd(), windowStart, windowEnd);
        return m_text.text().mid(from, to - from);
    }
    case Qt::ImTextBeforeCursor:
        return m_text.text().mid(windowStart, cursor - windowStart);
    case Qt::ImTextAfterCursor:
        return m_text.text().mid(cursor, windowEnd - cursor);
    case Qt::ImMaximumTextLength:
        return MaxLength;
    case Qt::ImAbsolutePosition:
        return int(cursor);
    case Qt::ImReadOnly:
        return false;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- The mouse, the menu, drops ----

void EntryLine::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press soon after a double click, where it was made, selects all.
    if (m_doubleClicked.isValid()
        && m_doubleClicked.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        // Used up, so that a fourth press starts over as a plain click.
        m_doubleClicked.invalidate();
        selectAll();
        m_selecting = false;
        event->accept();
        return;
    }
    // Typing before and after a click should not be undone as one.
    m_text.closeUndoStep();
    m_lastMouse = at;
    const int position = positionAt(at);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A press on the selection may start dragging it away.
    if (!shift && hasSelectedText() && position >= m_text.selectionStart() && position < m_text.selectionEnd()) {
        // The caret is left alone until the release, since moving it now would drop the selection
        // before a drag could begin.
        m_dragPending = true;
        event->accept();
        return;
    }
    // With Shift the anchor stays, so the selection stretches to the place pressed.
    moveCaret(position, shift);
    m_selecting = true;
    event->accept();
}

void EntryLine::dragSelectionAway()
{
    const qsizetype from = m_text.selectionStart();
    const qsizetype to = m_text.selectionEnd();
    // The drag runs an event loop of its own, in which the line may change. Then from and to no
    // longer mark the dragged text, and the generation tells.
    const quint64 generation = m_text.generation();
    auto *data = new QMimeData;
    data->setText(selectedText());
    // The drag takes over the data, and Qt deletes the drag itself once it is done, so neither is
    // deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // A drop back on this box is excluded below, because dropEvent has by then moved the text
    // itself, and removing the range again would take out other text.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved elsewhere: the text leaves, unless the line changed meanwhile.
    if (action == Qt::MoveAction && drag->target() != this && m_text.generation() == generation)
        afterEdit(m_text.replace(from, to, QString()));
}

void EntryLine::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragPending && (event->buttons() & Qt::LeftButton)) {
        // Smaller movements are the tremor of a click; they neither start a drag nor change the
        // selection.
        if ((event->position().toPoint() - m_lastMouse).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragPending = false;
            dragSelectionAway();
        }
        return;
    }
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_lastMouse = event->position().toPoint();
    moveCaret(positionAt(m_lastMouse), true);
    // A mouse resting beyond the edge sends no more move events, so a timer carries the selection
    // on until the mouse comes back or the button is released.
    const QRect area = textRect();
    if (m_lastMouse.x() < area.left() || m_lastMouse.x() > area.right())
        m_dragScroll.start(kDragScrollMs, this);
    else
        m_dragScroll.stop();
}

void EntryLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A click on the selection that dragged nothing puts the caret there.
        if (m_dragPending)
            moveCaret(positionAt(event->position().toPoint()), false);
        m_dragPending = false;
        m_selecting = false;
        m_dragScroll.stop();
        // Shared once at the end, not at each movement on the way.
        shareSelection();
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // The middle button puts the system's selection where it is pressed.
        const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (!selection.isEmpty()) {
            // An empty range at the pointer: the text goes in there, and a selection elsewhere is
            // not replaced.
            const qsizetype at = positionAt(event->position().toPoint());
            edit(at, at, selection, EntryText::Kind::Other);
        }
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void EntryLine::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    qsizetype start = 0;
    qsizetype end = 0;
    m_text.wordAround(positionAt(event->position().toPoint()), &start, &end);
    setSelection(int(start), int(end - start));
    // Moving the mouse with the button still down would otherwise change the word selection at
    // once.
    m_selecting = false;
    m_doubleClickAt = event->position().toPoint();
    // Starts the time in which a third press, checked in mousePressEvent, selects the whole line.
    m_doubleClicked.start();
    event->accept();
}

QMenu *EntryLine::createContextMenu()
{
    // The texts a line edit's menu has, so the toolkit's translations apply.
    auto *menu = new QMenu(this);
    const auto add = [this, menu](const char *name, const char *text, QKeySequence::StandardKey key, bool enabled,
                                  const std::function<void()> &run) {
        QString caption = QCoreApplication::translate("QLineEdit", text);
        const QKeySequence shortcut(key);
        // The menu shows what follows the tab in its shortcut column. It is only text: the action
        // gets no shortcut that could compete with the box's key handling. Delete passes
        // UnknownKey and shows none.
        if (!shortcut.isEmpty())
            caption += u'\t' + shortcut.toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, run);
    };
    const bool selection = hasSelectedText();
    // Whether there is text, without fetching what may be megabytes of it.
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    // The clipboard may have no data object at all.
    const bool clipboardHasText = clip && clip->hasText();
    add("edit-undo", "&Undo", QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add("edit-redo", "&Redo", QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, selection, [this] { cut(); });
    add("edit-copy", "&Copy", QKeySequence::Copy, selection, [this] { copy(); });
    add("edit-paste", "&Paste", QKeySequence::Paste, clipboardHasText, [this] { paste(); });
    add("edit-delete", "Delete", QKeySequence::UnknownKey, selection,
        [this] { afterEdit(m_text.replaceSelection(QString())); });
    menu->addSeparator();
    // Greyed out in an empty line and when everything is selected already.
    add("select-all", "Select All", QKeySequence::SelectAll,
        !m_text.text().isEmpty() && selectionLength() != m_text.size(), [this] { selectAll(); });
    return menu;
}

void EntryLine::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup returns at once while the menu is still open, so it has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void EntryLine::dragEnterEvent(QDragEnterEvent *event)
{
    // Data without text is not accepted.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void EntryLine::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // paintEvent draws a caret at this position while the drag is over the box; -1 means there is
    // none.
    m_dropPosition = positionAt(event->position().toPoint());
    event->acceptProposedAction();
    update();
}

void EntryLine::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropPosition = -1;
    update();
}

void EntryLine::dropEvent(QDropEvent *event)
{
    const int at = positionAt(event->position().toPoint());
    // Cleared before any way out, so the mark vanishes even if the drop is refused.
    m_dropPosition = -1;
    update();
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QString dropped = event->mimeData()->text();
    // A move inside the box is a removal and an insertion, done here in full. A copy from the box
    // itself goes on below like text from elsewhere.
    if (event->source() == this && event->dropAction() == Qt::MoveAction) {
        moveSelectionTo(at);
        event->accept();
        return;
    }
    if (!edit(at, at, dropped, EntryText::Kind::Other)) {
        // Refusing the drop tells the source that nothing was taken, so that a move need not cost
        // it its text.
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Typing can then go on right after the dropped text.
    setFocus(Qt::MouseFocusReason);
}

void EntryLine::moveSelectionTo(qsizetype position)
{
    const qsizetype from = m_text.selectionStart();
    const qsizetype to = m_text.selectionEnd();
    // Dropped on itself or at its own edge, the text would end up where it was.
    if (position >= from && position <= to)
        return;
    // Fetched before the removal, which takes the selection with it.
    const QString moved = selectedText();
    afterEdit(m_text.replace(from, to, QString()));
    // After the removal, places behind it have moved forward: in "abcdef" with "ab" selected, a
    // drop at 5 becomes 3 in "cdef" and gives "cdeabf".
    const qsizetype at = position > to ? position - (to - from) : position;
    // No check against MaxLength: what was taken out goes back in, so the length ends as it began.
    afterEdit(m_text.replace(at, at, moved));
    setSelection(int(at), int(moved.size()));
}

// ---- Focus, the caret's blinking ----

void EntryLine::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Coming by keyboard selects all, ready for overtyping. A click does not, as its press sets
    // the caret, and a selection already there is kept.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        && !hasSelectedText())
        selectAll();
    restartBlinking();
    update();
}

void EntryLine::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // The selection survives a switch to another window and an open menu; the context menu's Cut
    // and Copy need it.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    m_blink.stop();
    m_caretShown = false;
    // What is typed after coming back is undone apart from what was typed before.
    m_text.closeUndoStep();
    update();
}

// The caret blinks at the desktop's flash time (none when it is 0) while
// the box has the keyboard focus, and rests, shown, once the user has done
// nothing in the box for the blink timeout: a caret that blinks for ever
// wakes the program for ever. Without the focus, as in a window that is not
// active, no caret is drawn, as in a line edit, and no timer runs.
void EntryLine::setBlinkTimeoutMs(int milliseconds) { g_blinkTimeoutMs = milliseconds; }

void EntryLine::restartBlinking()
{
    // Each start of this clock puts off the time when the caret comes to rest.
    m_sinceInput.start();
    m_caretShown = true;
    blinkIfDue();
}

void EntryLine::followFlashTime()
{
    // The clock of the last input is left as it is: a changed setting is no action in the box, so
    // a caret at rest stays at rest.
    m_caretShown = true;
    blinkIfDue();
    update();
}

void EntryLine::blinkIfDue()
{
    // The flash time covers a whole turn, shown and hidden, hence the half: 1000 ms gives a change
    // every 500 ms.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0 && !m_sinceInput.hasExpired(g_blinkTimeoutMs))
        m_blink.start(flashTime / 2, this);
    else
        m_blink.stop();
}

void EntryLine::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        // The timer ends itself here, with the caret left visible whichever half of the blink it
        // was in.
        if (m_sinceInput.hasExpired(g_blinkTimeoutMs)) {
            m_blink.stop();
            m_caretShown = true;
        } else {
            m_caretShown = !m_caretShown;
        }
        update();
    } else if (event->timerId() == m_dragScroll.timerId()) {
        // On past the edge the mouse is beyond, one character a time.
        const bool towardsEnd = (m_lastMouse.x() > textRect().right()) != m_text.readsFromRight();
        // Beyond the right edge the caret goes towards the end, beyond the left towards the start,
        // and the other way round in a text that reads from the right. The anchor stays, so the
        // selection grows with each tick.
        const qsizetype cursor = m_text.cursor();
        moveCaret(towardsEnd ? m_text.nextCharacter(cursor) : m_text.previousCharacter(cursor), true);
    } else {
        QWidget::timerEvent(event);
    }
}

// ---- Where the text is drawn ----

void EntryLine::initFrameOption(QStyleOptionFrame *option) const
{
    // Painting, textRect and the size hints all take their option from here, so they agree on the
    // frame.
    option->initFrom(this);
    option->rect = rect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

QRect EntryLine::textRect() const
{
    QStyleOptionFrame option;
    initFrameOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
}

int EntryLine::textTop() const
{
    const QRect area = textRect();
    // The odd pixel goes above: an area 20 high and a font 15 high leave 5, of which (20 - 15 + 1)
    // / 2 = 3 are above the text and 2 below.
    return area.y() + (area.height() - fontMetrics().height() + 1) / 2;
}

const EntrySlice &EntryLine::slice() const
{
    // Brought up to date only when somebody asks, with the font and width of that moment, so a
    // resize or a new font needs no handling of its own. Code that reads the layout must come
    // through here and not use m_slice directly.
    m_slice.update(font(), textRect().width());
    return m_slice;
}

int EntryLine::caretX() const { return qRound(slice().caretX()); }

int EntryLine::positionAt(const QPoint &point) const
{
    // Only x counts, taken from the left edge of the text area: a point above or below the line is
    // treated as on it.
    return int(slice().positionAt(point.x() - textRect().left()));
}

QRect EntryLine::characterRect(int position) const
{
    // The end of the line has no character, and text outside the slice has no place; both give an
    // empty rectangle, which inputMethodQuery relies on.
    const EntrySlice &shown = slice();
    if (!shown.holds(position) || position >= m_text.size())
        return QRect();
    const qreal from = shown.xOf(position);
    // In text that runs leftwards the next character's x is the smaller: 40 and 30 give a
    // rectangle from 30, 10 wide. A character without width still gets one pixel.
    const qreal to = shown.xOf(m_text.nextCharacter(position));
    const QRect area = textRect();
    const QRect character(area.left() + qRound(std::min(from, to)), textTop(), std::max(1, qRound(std::abs(to - from))),
                          fontMetrics().height());
    // A character partly cut off by the edge counts as visible and keeps its full rectangle.
    return character.intersects(area) ? character : QRect();
}

// ---- Drawing ----

void EntryLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    initFrameOption(&option);
    // The panel comes first, as it fills the background the text is drawn on.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const EntrySlice &shown = slice();
    const QRect area = textRect();
    // Keeps characters cut off at either end out of the margins and the frame.
    painter.setClipRect(area);
    const QPointF origin(area.left(), textTop());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    painter.setPen(palette().color(QPalette::Text));
    shown.draw(&painter, origin, selected, area);
    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    if (hasFocus() && m_caretShown && shown.isCaretShown())
        shown.drawCaret(&painter, origin, caretWidth);
    // Drawn without regard to focus or blinking, since during a drag the focus is usually
    // elsewhere.
    if (m_dropPosition >= 0)
        shown.drawCaretAt(&painter, origin, m_dropPosition, caretWidth);
}

// ---- Size ----

QSize EntryLine::sizeHint() const
{
    // Applies the style's font first; measuring earlier could use the wrong one.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    // The height is at least 14: a font 11 high still asks for 14, one 18 high for 18.
    return frameSizeFor(QSize(metrics.horizontalAdvance(u'x') * 17, std::max(metrics.height(), 14)));
}

QSize EntryLine::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    // Room for the font's widest character, so that one always shows.
    return frameSizeFor(QSize(metrics.maxWidth(), metrics.height()));
}

QSize EntryLine::frameSizeFor(const QSize &text) const
{
    QStyleOptionFrame option;
    initFrameOption(&option);
    // The same margins that textRect takes off again: text of 100 by 14 asks for 104 by 16, to
    // which the style adds its frame.
    const QSize withMargins = text + QSize(2 * kHorizontalMargin, 2 * kVerticalMargin);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, withMargins, this);
}
