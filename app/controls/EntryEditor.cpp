/*
 * Turns keys, clipboard traffic and drags into edits of one EntryText and describes each in a
 * Result. runKey looks a key up in the table and hands its action to run, or types its text; run
 * then shares a selection that the action changed. Text put in goes through edit or setText, which
 * hold the length bound, while deletions go through erase or removeSelection and need no bound. A
 * Result is begun with startResult before the text is touched, because it records the caret and
 * anchor from before the call.
 */
#include "app/controls/EntryEditor.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

using Action = EntryEditor::Action;

// One standard key can stand for several key combinations, which differ by platform, so the rows
// are compared with QKeyEvent::matches and not by key code.
struct EditingKey
{
    QKeySequence::StandardKey key;
    Action action;
};

// The standard keys of each editing action; looked up in this order.
constexpr EditingKey kEditingKeys[] = {
    {QKeySequence::MoveToNextChar, Action::NextCharacter},
    {QKeySequence::MoveToPreviousChar, Action::PreviousCharacter},
    {QKeySequence::SelectNextChar, Action::SelectNextCharacter},
    {QKeySequence::SelectPreviousChar, Action::SelectPreviousCharacter},
    {QKeySequence::MoveToNextWord, Action::NextWord},
    {QKeySequence::MoveToPreviousWord, Action::PreviousWord},
    {QKeySequence::SelectNextWord, Action::SelectNextWord},
    {QKeySequence::SelectPreviousWord, Action::SelectPreviousWord},
    {QKeySequence::MoveToStartOfLine, Action::Start},
    {QKeySequence::MoveToStartOfBlock, Action::Start},
    {QKeySequence::MoveToStartOfDocument, Action::Start},
    {QKeySequence::MoveToEndOfLine, Action::End},
    {QKeySequence::MoveToEndOfBlock, Action::End},
    {QKeySequence::MoveToEndOfDocument, Action::End},
    {QKeySequence::SelectStartOfLine, Action::SelectToStart},
    {QKeySequence::SelectStartOfBlock, Action::SelectToStart},
    {QKeySequence::SelectStartOfDocument, Action::SelectToStart},
    {QKeySequence::SelectEndOfLine, Action::SelectToEnd},
    {QKeySequence::SelectEndOfBlock, Action::SelectToEnd},
    {QKeySequence::SelectEndOfDocument, Action::SelectToEnd},
    {QKeySequence::SelectAll, Action::SelectAll},
    {QKeySequence::Deselect, Action::Deselect},
    {QKeySequence::Copy, Action::Copy},
    {QKeySequence::Cut, Action::Cut},
    {QKeySequence::Paste, Action::Paste},
    {QKeySequence::Undo, Action::Undo},
    {QKeySequence::Redo, Action::Redo},
    {QKeySequence::DeleteStartOfWord, Action::DeleteWordBack},
    {QKeySequence::DeleteEndOfWord, Action::DeleteWordForward},
    {QKeySequence::DeleteEndOfLine, Action::DeleteToEnd},
    {QKeySequence::Delete, Action::DeleteForward},
};

// Backspace, with Shift too, as a line edit takes it; it is no standard key
// with Shift.
bool isBackspace(const QKeyEvent *event)
{
    // The mask takes Shift and the keypad flag away; any modifier left over, such as Ctrl, makes
    // this something other than a plain Backspace.
    return event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

} // namespace

// Neither the text nor the clipboard is owned, and both must outlive the editor.
EntryEditor::EntryEditor(EntryText &text, QClipboard *clipboard)
    : m_text(text),
      m_clipboard(clipboard)
{ }

// ---- Keys ----

EntryEditor::Action EntryEditor::actionOf(const QKeyEvent *event)
{
    // The first match wins, so where a platform gives two standard keys the same combination, the
    // earlier row decides.
    for (const EditingKey &binding : kEditingKeys) {
        if (event->matches(binding.key))
            return binding.action;
    }
    return isBackspace(event) ? Action::DeleteBack : Action::None;
}

bool EntryEditor::isEditingKey(const QKeyEvent *event)
{
    // This only answers the question and runs nothing; the key itself comes later, through runKey.
    if (actionOf(event) != Action::None)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The modifiers are compared as a whole, so a key with Ctrl or Alt that is not in the table
    // stays free for the window's shortcuts.
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::KeypadModifier) {
        // Qt numbers its character keys below Key_Escape, where the special keys begin, so this
        // takes in letters, digits, signs and the space.
        if (event->key() < Qt::Key_Escape)
            return true;
        switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right: return true;
        default: break;
        }
    }
    return false;
}

bool EntryEditor::typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Format characters, such as the zero-width joiner, do not count as printable. They are let
    // through before the modifiers are looked at, so a layout that gives them with Ctrl and Shift
    // can still type them.
    if (c.category() == QChar::Other_Format)
        return true;
    // Ctrl with Alt is AltGr on some keyboards, and types.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // isPrint is false for private-use characters and for half a surrogate pair, so both are named
    // here. A character above U+FFFF arrives as two units, and the first is taken only together
    // with its second.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse
           || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

std::optional<EntryEditor::Result> EntryEditor::runKey(const QKeyEvent *event)
{
    // Looked up first: a typed letter, the most frequent key, goes no further.
    const Action action = actionOf(event);
    if (action != Action::None)
        return run(action);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && typesText(event))
        return type(event->text());
    // No value means the key was not used. That differs from a Result without changes, which Copy
    // gives, or Backspace at the start of the text.
    return std::nullopt;
}

EntryEditor::Result EntryEditor::run(Action action)
{
    // These are read before the action runs: the ranges below are worked out from them, and the
    // end of the method compares the new selection with the old one.
    const qsizetype cursor = m_text.cursor();
    const qsizetype size = m_text.size();
    const qsizetype selectionStart = m_text.selectionStart();
    const qsizetype selectionEnd = m_text.selectionEnd();
    const bool selection = selectionStart != selectionEnd;
    // The arrow keys go the way the text reads: Right goes back in a text
    // that reads from the right. Looked for only by the moves that use them.
    const auto next = [this, cursor](bool byWord) {
        const bool backwards = m_text.readsFromRight();
        if (byWord)
            return backwards ? m_text.previousWordStart(cursor) : m_text.nextWordStart(cursor);
        return backwards ? m_text.previousCharacter(cursor) : m_text.nextCharacter(cursor);
    };
    const auto previous = [this, cursor](bool byWord) {
        const bool backwards = m_text.readsFromRight();
        if (byWord)
            return backwards ? m_text.nextWordStart(cursor) : m_text.previousWordStart(cursor);
        return backwards ? m_text.nextCharacter(cursor) : m_text.previousCharacter(cursor);
    };
    // Copy leaves this result as it is, with no changes and the caret where it was.
    Result result = startResult();
    switch (action) {
    case Action::None: return result;
    case Action::NextCharacter:
        // With a selection, a plain arrow goes to its edge instead of a character further. With 2
        // to 5 selected in a text that reads from the left, Right puts the caret at 5 and Left at
        // 2, wherever in the selection it stood.
        result = setCursor(selection ? (m_text.readsFromRight() ? selectionStart : selectionEnd) : next(false), false);
        break;
    case Action::PreviousCharacter:
        result =
            setCursor(selection ? (m_text.readsFromRight() ? selectionEnd : selectionStart) : previous(false), false);
        break;
    case Action::SelectNextCharacter: result = setCursor(next(false), true); break;
    case Action::SelectPreviousCharacter: result = setCursor(previous(false), true); break;
    // Word moves start from the caret even when something is selected.
    case Action::NextWord: result = setCursor(next(true), false); break;
    case Action::PreviousWord: result = setCursor(previous(true), false); break;
    case Action::SelectNextWord: result = setCursor(next(true), true); break;
    case Action::SelectPreviousWord: result = setCursor(previous(true), true); break;
    case Action::Start: result = setCursor(0, false); break;
    case Action::End: result = setCursor(size, false); break;
    case Action::SelectToStart: result = setCursor(0, true); break;
    case Action::SelectToEnd: result = setCursor(size, true); break;
    case Action::SelectAll: result = selectAll(); break;
    case Action::Deselect: result = setCursor(cursor, false); break;
    case Action::Copy: copy(); break;
    case Action::Cut: result = cut(); break;
    case Action::Paste: result = paste(); break;
    case Action::Undo: result = undo(); break;
    case Action::Redo: result = redo(); break;
    case Action::DeleteBack: {
        // One code point back, as Backspace takes the last mark off a letter
        // and the last letter of a word typed in parts; a surrogate pair whole.
        qsizetype from = cursor - 1;
        // With an emoji at 0 and 1 and the caret at 2, from is 1, the low half, and steps back to
        // 0 so that both halves go. Testing from > 0 first keeps both lookups inside the text.
        if (from > 0 && m_text.text().at(from).isLowSurrogate() && m_text.text().at(from - 1).isHighSurrogate())
            --from;
        // At the start of the text from is -1, which the max turns into the empty range 0 to 0. If
        // something is selected, erase deletes that and ignores this range.
        result = erase(std::max<qsizetype>(0, from), cursor, EntryText::Kind::DeletingBack);
        break;
    }
    case Action::DeleteWordBack:
        result = erase(m_text.previousWordStart(cursor), cursor, EntryText::Kind::Other);
        break;
    case Action::DeleteWordForward: result = erase(cursor, m_text.nextWordStart(cursor), EntryText::Kind::Other); break;
    case Action::DeleteToEnd: result = erase(cursor, size, EntryText::Kind::Other); break;
    case Action::DeleteForward:
        result = erase(cursor, m_text.nextCharacter(cursor), EntryText::Kind::DeletingForward);
        break;
    }
    // An action that leaves the selection as it was, such as Copy, does not claim the system's
    // selection again. One that ends without a selection leaves there what was shared before.
    if (m_text.hasSelection() && (selectionStart != m_text.selectionStart() || selectionEnd != m_text.selectionEnd()))
        shareSelection();
    return result;
}

// ---- Edits ----

EntryEditor::Result EntryEditor::edit(qsizetype from, qsizetype to, const QString &text, EntryText::Kind kind)
{
    Result result = startResult();
    // What is to be replaced is taken off before the new text is counted. In a full line, 10 units
    // can take the place of 10 selected ones, while 11 are refused.
    if (m_text.size() - (to - from) + text.size() > MaxLength)
        result.refused = true;
    else
        result.changes << m_text.replace(from, to, text, kind);
    return result;
}

EntryEditor::Result EntryEditor::erase(qsizetype from, qsizetype to, EntryText::Kind kind)
{
    // The selection comes before the range, so the deleting keys can pass a range at the caret
    // without asking whether anything is selected.
    if (m_text.hasSelection())
        return removeSelection();
    Result result = startResult();
    // An empty range calls no replace, so the result holds no change and is told as a caret move.
    if (from != to)
        result.changes << m_text.replace(from, to, QString(), kind);
    return result;
}

EntryEditor::Result EntryEditor::removeSelection()
{
    Result result = startResult();
    if (m_text.hasSelection())
        result.changes << m_text.replaceSelection(QString());
    return result;
}

EntryEditor::Result EntryEditor::type(const QString &text)
{
    return edit(m_text.selectionStart(), m_text.selectionEnd(), text, EntryText::Kind::Typing);
}

EntryEditor::Result EntryEditor::replace(qsizetype from, qsizetype to, const QString &text, EntryText::Kind kind)
{
    // The start is clamped first and then bounds the end, so a reversed range becomes an empty
    // one: in a text of 10 units, replace(8, 3) inserts at 8.
    const qsizetype start = std::clamp<qsizetype>(from, 0, m_text.size());
    return edit(start, std::clamp<qsizetype>(to, start, m_text.size()), text, kind);
}

EntryEditor::Result EntryEditor::insert(const QString &text)
{
    return edit(m_text.selectionStart(), m_text.selectionEnd(), text, EntryText::Kind::Other);
}

EntryEditor::Result EntryEditor::setText(const QString &text)
{
    Result result = startResult();
    // The old text goes entirely, so the new length alone is measured.
    if (text.size() > MaxLength)
        result.refused = true;
    else
        result.changes << m_text.setText(text);
    return result;
}

EntryEditor::Result EntryEditor::undo()
{
    Result result = startResult();
    // One step may bring several changes. What comes back stood in the line before, so the length
    // bound is not checked again.
    result.changes = m_text.undo();
    return result;
}

EntryEditor::Result EntryEditor::redo()
{
    Result result = startResult();
    result.changes = m_text.redo();
    return result;
}

// ---- The caret and the selection ----

EntryEditor::Result EntryEditor::setCursor(qsizetype position, bool keepAnchor)
{
    Result result = startResult();
    m_text.setCursor(position, keepAnchor);
    return result;
}

EntryEditor::Result EntryEditor::select(qsizetype anchor, qsizetype cursor)
{
    Result result = startResult();
    m_text.select(std::clamp<qsizetype>(anchor, 0, m_text.size()), std::clamp<qsizetype>(cursor, 0, m_text.size()));
    return result;
}

// The anchor is at 0 and the caret at the end.
EntryEditor::Result EntryEditor::selectAll() { return select(0, m_text.size()); }

// ---- The clipboard ----

void EntryEditor::copy() const
{
    // Without a selection the clipboard keeps what it holds instead of being emptied.
    if (m_text.hasSelection())
        m_clipboard->setText(m_text.selectedText());
}

EntryEditor::Result EntryEditor::cut()
{
    // The copy must come first, since removing the selection takes away the text to be copied.
    copy();
    return removeSelection();
}

EntryEditor::Result EntryEditor::paste()
{
    const QString clip = m_clipboard->text();
    // The clipboard gives an empty string when it holds no text, an image for example. Passed to
    // insert, that would delete the selection.
    return clip.isEmpty() ? startResult() : insert(clip);
}

void EntryEditor::shareSelection() const
{
    // Only some platforms, such as X11, have a selection apart from the clipboard.
    if (m_text.hasSelection() && m_clipboard->supportsSelection())
        m_clipboard->setText(m_text.selectedText(), QClipboard::Selection);
}

// ---- Drags ----

EntryEditor::Drag EntryEditor::startDrag() const
{
    // The range is only meaningful for the text it was taken from, so the text's generation is
    // kept with it.
    return {m_text.selectionStart(), m_text.selectionEnd(), m_text.generation(), m_text.selectedText()};
}

EntryEditor::Result EntryEditor::dragMovedAway(const Drag &drag)
{
    Result result = startResult();
    // The text can change while a drag is under way, and from and to might then cover other
    // characters. With another generation nothing is removed.
    if (m_text.generation() == drag.generation)
        result.changes << m_text.replace(drag.from, drag.to, QString());
    return result;
}

EntryEditor::Result EntryEditor::moveSelection(qsizetype position)
{
    Result result = startResult();
    // Moving text within the line leaves its length the same, so there is no bound to check.
    result.changes = m_text.moveSelection(position);
    return result;
}
