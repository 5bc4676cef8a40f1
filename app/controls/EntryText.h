#pragma once

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include <deque>
#include <vector>

// The entry line's text with its caret, selection and undo steps, apart from
// how it shows.
//
// Every edit is one replacement of a range by a text, so an undo step keeps
// only what went and what came, never a copy of the whole line. Typing in a
// row, and deleting in a row, make one step each; an action of several edits
// (a selection dragged elsewhere in the line) is one step too, undone and
// redone whole. The steps together keep at most MaxUndoCharacters
// characters; the oldest go first, though the newest stays whatever its
// size, so the last edit can always be undone.
//
// Boundaries (characters as the user sees them, words) are looked for in a
// window around the position, so finding one costs the same however long the
// line is.
class EntryText
{
public:
    static constexpr qsizetype MaxUndoCharacters = 4 * 1024 * 1024;

    // What an edit did: the characters [position, position + removed.size())
    // went, inserted came in their place.
    struct Change
    {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        qsizetype oldCursor = 0;
        bool hadSelection = false;
    };

    // How an edit joins the one before it in one undo step.
    enum class Kind { Typing, DeletingBack, DeletingForward, Other };

    const QString &text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    qsizetype cursor() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const { return m_text.mid(selectionStart(), selectionEnd() - selectionStart()); }
    // Whether the text reads from the right, as its first letters decide.
    bool readsFromRight() const;
    // Counts every change of the text, so a cache of it knows when it is old.
    quint64 generation() const { return m_generation; }

    // All of it anew, the caret at its end and no undo steps.
    Change setText(const QString &text);
    // The caret moves to position (clamped, never inside a surrogate pair);
    // the anchor stays where it was when keepAnchor, else joins the caret.
    void setCursor(qsizetype position, bool keepAnchor = false);
    void select(qsizetype anchor, qsizetype cursor);

    // Replaces [from, to) by text; the caret ends after the text (and after
    // a pair that the text's end makes with what follows), with no
    // selection.
    Change replace(qsizetype from, qsizetype to, const QString &text, Kind kind = Kind::Other);
    // The selection, or nothing at the caret, replaced by text.
    Change replaceSelection(const QString &text, Kind kind = Kind::Other);
    // The selected text taken out and put in at position, as a drag within
    // the line drops it, and left selected there. Nothing happens when
    // position is within the selection or at one of its ends.
    QList<Change> moveSelection(qsizetype position);
    // Ends the step that typing or deleting in a row is adding to.
    void closeUndoStep() { m_openStep = false; }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // Undoes or redoes the newest step; gives what its edits changed, in
    // the order they were made again.
    QList<Change> undo();
    QList<Change> redo();

    // The caret positions next to position: one character as the user sees
    // it (a letter with its marks, a pair of surrogates) before or after it.
    qsizetype nextCharacter(qsizetype position) const { return characterBoundary(position, true); }
    qsizetype previousCharacter(qsizetype position) const { return characterBoundary(position, false); }
    // The start of the next word after position (past the blanks that
    // follow this word), and of the word at or before it.
    qsizetype nextWordStart(qsizetype position) const;
    qsizetype previousWordStart(qsizetype position) const;
    // The word around position: [*start, *end); a blank or a mark alone
    // when position is on no word.
    void wordAround(qsizetype position, qsizetype *start, qsizetype *end) const;
    // Moves position back off the second half of a surrogate pair.
    qsizetype onCharacterStart(qsizetype position) const;

    // The part [start, end) of the text within reach of position, its ends
    // never inside a surrogate pair, its start never inside a flag: where a
    // cost that must not grow with the line's length is spent.
    struct Span
    {
        qsizetype start;
        qsizetype end;
    };
    Span around(qsizetype position, qsizetype reach) const;

private:
    // One replacement in a step: at position, removed went and inserted came.
    struct Edit
    {
        qsizetype position;
        QString removed;
        QString inserted;
    };
    struct Step
    {
        std::vector<Edit> edits; // in the order they were made
        qsizetype cursorBefore;
        qsizetype anchorBefore;
        qsizetype cursorAfter;
        qsizetype anchorAfter;
        Kind kind;
    };

    // Replaces exactly [from, to) by text, the caret after it: an undo or a
    // redo gives back exactly what an edit took, though its ends may be
    // inside a pair the edit made or split.
    Change apply(qsizetype from, qsizetype to, const QString &text);
    // Whether position is between the halves of a surrogate pair.
    bool isInsidePair(qsizetype position) const;
    // Moves position on past the second half of a surrogate pair.
    qsizetype pastPair(qsizetype position) const;
    // Whether a regional indicator, half of a flag, starts at position.
    bool isRegionalIndicatorAt(qsizetype position) const;
    qsizetype characterBoundary(qsizetype position, bool forward) const;
    // A finder of boundaries in window, set at position.
    QTextBoundaryFinder finderIn(const Span &window, QTextBoundaryFinder::BoundaryType type, qsizetype position) const;
    // Where the word, the blank run or the mark at position ends.
    qsizetype segmentEnd(qsizetype position) const;
    // Typing or deleting in a row: the edit joins the open step it goes on from.
    bool addToOpenStep(const Edit &edit, Kind kind);
    void pushStep(Step step);
    static qsizetype charactersOf(const Step &step);
    void dropOldestSteps();

    QString m_text;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    quint64 m_generation = 0;
    std::deque<Step> m_undo;
    std::deque<Step> m_redo;
    qsizetype m_undoCharacters = 0;
    bool m_openStep = false;
};
