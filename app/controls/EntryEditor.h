#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "app/controls/EntryText.h"

class QClipboard;
class QKeyEvent;

// The entry line's editing decisions, apart from how it shows: which keys
// edit and what each does to the text, the bound on the text's length, the
// clipboard's part in cutting, copying and pasting, and a selection dragged
// out of the line or within it. The line turns its events into these calls
// and tells what each call did.
//
// Text that would make the line longer than MaxLength (UTF-16 units) is
// refused whole: nothing changes and the result says so. Each action of the
// user is one undo step, also one of several edits (a drag within the line)
// or one that puts something in place of a selection.
class EntryEditor
{
public:
    static constexpr int MaxLength = 1024 * 1024;

    // What the editing keys do.
    enum class Action {
        None,
        NextCharacter,
        PreviousCharacter,
        SelectNextCharacter,
        SelectPreviousCharacter,
        NextWord,
        PreviousWord,
        SelectNextWord,
        SelectPreviousWord,
        Start,
        End,
        SelectToStart,
        SelectToEnd,
        SelectAll,
        Deselect,
        Copy,
        Cut,
        Paste,
        Undo,
        Redo,
        DeleteBack,
        DeleteWordBack,
        DeleteWordForward,
        DeleteToEnd,
        DeleteForward,
    };

    // What a call did: the text's changes, in the order they were made (an
    // action of several edits is told as one), and the caret and selection
    // from before, for a call that only moved them.
    struct Result
    {
        QList<EntryText::Change> changes;
        qsizetype oldCursor = 0;
        qsizetype oldAnchor = 0;
        // The text would have passed MaxLength: nothing changed.
        bool refused = false;
    };

    // A selection dragged out of the line: what it carries and where from.
    struct Drag
    {
        qsizetype from;
        qsizetype to;
        quint64 generation;
        QString text;
    };

    // The clipboard is where copies go and pastes come from, and where the
    // system's selection is shared if it has one.
    EntryEditor(EntryText &text, QClipboard *clipboard);

    // The editing action a key asks for; None for any other key.
    static Action actionOf(const QKeyEvent *event);
    // Whether the key is an edit of the line's own, so that the window's
    // shortcuts leave it to the line: every key of actionOf and the keys a
    // line edit keeps for itself (typed text, the arrows, Home, End).
    static bool isEditingKey(const QKeyEvent *event);

    // Runs the key's editing action or types its text; nothing when the key
    // is no edit of the line (Enter, Escape, Tab, Up and the rest, which go
    // on to the window).
    std::optional<Result> runKey(const QKeyEvent *event);
    // Does action on the text. What the keys select becomes the system's
    // selection, as what the mouse selects.
    Result run(Action action);
    // The typed text in place of the selection, joining the typing before it
    // in one undo step.
    Result type(const QString &text);
    // The text in place of [from, to), clamped to the text; one undo step
    // that kind may join to the one before.
    Result replace(qsizetype from, qsizetype to, const QString &text, EntryText::Kind kind = EntryText::Kind::Other);
    // The text in place of the selection, or at the caret.
    Result insert(const QString &text);
    // Deletes the selection, if there is one.
    Result removeSelection();
    // All of it anew, the caret at its end and no undo steps.
    Result setText(const QString &text);

    Result setCursor(qsizetype position, bool keepAnchor = false);
    // Selects from anchor to cursor, each clamped to the text.
    Result select(qsizetype anchor, qsizetype cursor);
    Result selectAll();
    Result undo();
    Result redo();
    void copy() const;
    Result cut();
    Result paste();
    // Puts the selection in the system's selection, where there is one.
    void shareSelection() const;

    // The selection, as a drag out of the line carries it.
    Drag startDrag() const;
    // The dragged text went to another place: it leaves the line, unless
    // the line changed meanwhile.
    Result dragMovedAway(const Drag &drag);
    // The selection dropped at position within the line: it moves there,
    // selected, in one undo step.
    Result moveSelection(qsizetype position);

private:
    // Whether the key types its text, as a line edit takes it: printable
    // characters and format characters, not the control codes that Ctrl with
    // a letter gives.
    static bool typesText(const QKeyEvent *event);
    Result startResult() const { return {{}, m_text.cursor(), m_text.anchor(), false}; }
    // The change, if the text it leaves fits in MaxLength.
    Result edit(qsizetype from, qsizetype to, const QString &text, EntryText::Kind kind);
    // Deletes the selection if there is one, else [from, to).
    Result erase(qsizetype from, qsizetype to, EntryText::Kind kind);

    EntryText &m_text;
    QClipboard *m_clipboard;
};
