#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The entry line's text, caret, selection and undo steps in their plainest
// form, written apart from the line's own model to check it against: a step
// keeps a whole copy of the line from before it and from after it.
//
// The rules, as the user meets them: positions are clamped to the text and
// never fall between the halves of a surrogate pair; an edit leaves the
// caret after what it put in (and after the pair that makes with what
// follows), with no selection; typing in a row, deleting
// back in a row and deleting forward in a row each make one step, and
// anything else that places the caret ends it; an edit that changes nothing
// makes no step; a selection moved elsewhere is one step and stays selected,
// with the whole of a pair that the move made at either end;
// an undo brings back the line, caret and selection from before its step, a
// redo those from after it; a new step drops what could be redone. What the
// steps keep is not capped: the fuzzer's lines stay far below the cap.
class PlainEntryText
{
public:
    enum class Kind { Typing, DeletingBack, DeletingForward, Other };

    struct State
    {
        std::u16string text;
        std::size_t cursor = 0;
        std::size_t anchor = 0;
    };

    const State &state() const { return m_now; }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    void setText(const std::u16string &text);
    void setCursor(long position, bool keepAnchor);
    void select(long anchor, long cursor);
    void replace(long from, long to, const std::u16string &text, Kind kind);
    void replaceSelection(const std::u16string &text, Kind kind);
    void moveSelection(long position);
    void undo();
    void redo();
    void closeUndoStep() { m_open = Kind::Other; }

private:
    struct Step
    {
        State before;
        State after;
    };

    // Whether at is between the halves of a pair.
    bool splitsPair(std::size_t at) const;
    // A position clamped to the text, off the second half of a pair.
    std::size_t placed(long position) const;
    // Whether an edit of [start, end) by text goes on with the open step.
    bool continuesOpenStep(Kind kind, std::size_t start, std::size_t end, const std::u16string &text) const;

    State m_now;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    // The kind of the step that typing or deleting in a row adds to (Other:
    // none), and where the next such edit must touch it: the end of what was
    // typed, or the place of the last deletion.
    Kind m_open = Kind::Other;
    std::size_t m_openEdge = 0;
};
