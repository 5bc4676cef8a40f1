#include "app/controls/EntryText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// How far around a position a boundary is looked for. A character as the
// user sees it is rarely more than a few code units; a word that runs on past
// the window simply stops at its edge, so a move always gets somewhere.
constexpr qsizetype kCharacterWindow = 64;
constexpr qsizetype kWordWindow = 256;

// How far the text is read for the letters that decide its direction.
constexpr qsizetype kDirectionScan = 4096;

// How far back the start of a run of regional indicators is looked for, to
// pair them into flags; a run of over a thousand flags is left as it is cut.
constexpr qsizetype kRegionalIndicatorScan = 4096;

bool isBlank(QChar c) { return c.isSpace(); }

} // namespace

bool EntryText::isInsidePair(qsizetype position) const
{
    return position > 0 && position < m_text.size() && m_text.at(position).isLowSurrogate()
           && m_text.at(position - 1).isHighSurrogate();
}

qsizetype EntryText::onCharacterStart(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    return isInsidePair(position) ? position - 1 : position;
}

qsizetype EntryText::pastPair(qsizetype position) const { return isInsidePair(position) ? position + 1 : position; }

bool EntryText::readsFromRight() const { return QStringView(m_text).left(kDirectionScan).isRightToLeft(); }

EntryText::Change EntryText::setText(const QString &text)
{
    Change change = apply(0, m_text.size(), text);
    m_undo.clear();
    m_redo.clear();
    m_undoCharacters = 0;
    m_openStep = false;
    return change;
}

void EntryText::setCursor(qsizetype position, bool keepAnchor)
{
    m_cursor = onCharacterStart(position);
    if (!keepAnchor)
        m_anchor = m_cursor;
    m_openStep = false;
}

void EntryText::select(qsizetype anchor, qsizetype cursor)
{
    m_anchor = onCharacterStart(anchor);
    m_cursor = onCharacterStart(cursor);
    m_openStep = false;
}

EntryText::Change EntryText::apply(qsizetype from, qsizetype to, const QString &text)
{
    Change change;
    change.position = from;
    change.removed = m_text.mid(from, to - from);
    change.inserted = text;
    change.oldCursor = m_cursor;
    change.hadSelection = hasSelection();
    m_text.replace(from, to - from, text);
    m_cursor = m_anchor = from + text.size();
    ++m_generation;
    return change;
}

EntryText::Change EntryText::replace(qsizetype from, qsizetype to, const QString &text, Kind kind)
{
    const qsizetype cursorBefore = m_cursor;
    const qsizetype anchorBefore = m_anchor;
    from = onCharacterStart(from);
    Change change = apply(from, std::max(from, onCharacterStart(to)), text);
    // Halves of a pair that the edit joined are one character: the caret goes after it.
    m_cursor = m_anchor = pastPair(m_cursor);
    if (change.removed.isEmpty() && change.inserted.isEmpty())
        return change;
    m_redo.clear();
    Edit edit{change.position, change.removed, change.inserted};
    if (!addToOpenStep(edit, kind)) {
        pushStep({{std::move(edit)}, cursorBefore, anchorBefore, m_cursor, m_anchor, kind});
        m_openStep = kind != Kind::Other;
    }
    return change;
}

EntryText::Change EntryText::replaceSelection(const QString &text, Kind kind)
{
    return replace(selectionStart(), selectionEnd(), text, kind);
}

QList<EntryText::Change> EntryText::moveSelection(qsizetype position)
{
    position = onCharacterStart(position);
    const qsizetype from = selectionStart();
    const qsizetype to = selectionEnd();
    if (from == to || (position >= from && position <= to))
        return {};
    const qsizetype cursorBefore = m_cursor;
    const qsizetype anchorBefore = m_anchor;
    const QString moved = selectedText();
    // Where the text goes once it has left its place.
    const qsizetype at = position > to ? position - moved.size() : position;
    QList<Change> changes{apply(from, to, QString()), apply(at, at, moved)};
    // Halves of pairs that the move joined at its ends are taken in whole.
    m_anchor = onCharacterStart(at);
    m_cursor = pastPair(m_cursor);
    m_redo.clear();
    pushStep({{{from, moved, QString()}, {at, QString(), moved}},
              cursorBefore,
              anchorBefore,
              m_cursor,
              m_anchor,
              Kind::Other});
    m_openStep = false;
    return changes;
}

bool EntryText::addToOpenStep(const Edit &edit, Kind kind)
{
    if (!m_openStep || m_undo.empty() || m_undo.back().kind != kind)
        return false;
    Step &step = m_undo.back();
    // An open step is one edit: typing or deleting in a row.
    Edit &last = step.edits.front();
    switch (kind) {
    case Kind::Typing:
        if (!edit.removed.isEmpty() || edit.position != last.position + last.inserted.size())
            return false;
        last.inserted += edit.inserted;
        break;
    case Kind::DeletingBack:
        if (!edit.inserted.isEmpty() || edit.position + edit.removed.size() != last.position)
            return false;
        last.removed.prepend(edit.removed);
        last.position = edit.position;
        break;
    case Kind::DeletingForward:
        if (!edit.inserted.isEmpty() || edit.position != last.position)
            return false;
        last.removed += edit.removed;
        break;
    case Kind::Other: return false;
    }
    step.cursorAfter = m_cursor;
    step.anchorAfter = m_anchor;
    m_undoCharacters += edit.removed.size() + edit.inserted.size();
    dropOldestSteps();
    return true;
}

void EntryText::pushStep(Step step)
{
    m_undoCharacters += charactersOf(step);
    m_undo.push_back(std::move(step));
    dropOldestSteps();
}

qsizetype EntryText::charactersOf(const Step &step)
{
    qsizetype characters = 0;
    for (const Edit &edit : step.edits)
        characters += edit.removed.size() + edit.inserted.size();
    return characters;
}

void EntryText::dropOldestSteps()
{
    // The newest step stays, whatever its size, so the last edit can always be undone.
    while (m_undoCharacters > MaxUndoCharacters && m_undo.size() > 1) {
        m_undoCharacters -= charactersOf(m_undo.front());
        m_undo.pop_front();
    }
}

QList<EntryText::Change> EntryText::undo()
{
    if (m_undo.empty())
        return {};
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_undoCharacters -= charactersOf(step);
    QList<Change> changes;
    for (auto edit = step.edits.crbegin(); edit != step.edits.crend(); ++edit)
        changes << apply(edit->position, edit->position + edit->inserted.size(), edit->removed);
    m_cursor = step.cursorBefore;
    m_anchor = step.anchorBefore;
    m_openStep = false;
    m_redo.push_back(std::move(step));
    return changes;
}

QList<EntryText::Change> EntryText::redo()
{
    if (m_redo.empty())
        return {};
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    QList<Change> changes;
    for (const Edit &edit : step.edits)
        changes << apply(edit.position, edit.position + edit.removed.size(), edit.inserted);
    m_cursor = step.cursorAfter;
    m_anchor = step.anchorAfter;
    m_openStep = false;
    pushStep(std::move(step));
    return changes;
}

EntryText::Span EntryText::around(qsizetype position, qsizetype reach) const
{
    qsizetype start = std::max<qsizetype>(0, position - reach);
    qsizetype end = std::clamp<qsizetype>(position + reach, 0, m_text.size());
    if (start > 0 && start < m_text.size() && m_text.at(start).isLowSurrogate())
        --start;
    if (end < m_text.size() && m_text.at(end).isLowSurrogate())
        ++end;
    // A flag is two regional indicators, paired from the start of their run,
    // as the toolkit pairs them after a look at the character before it: a
    // window that would begin within a run begins with that character.
    if (isRegionalIndicatorAt(start)) {
        qsizetype runStart = start;
        while (runStart >= 2 && start - runStart < kRegionalIndicatorScan && isRegionalIndicatorAt(runStart - 2))
            runStart -= 2;
        if (!isRegionalIndicatorAt(runStart - 2))
            start = onCharacterStart(runStart - 1);
    }
    return {start, std::max(start, end)};
}

bool EntryText::isRegionalIndicatorAt(qsizetype position) const
{
    // U+1F1E6 to U+1F1FF, as surrogate pairs.
    return position >= 0 && position + 1 < m_text.size() && m_text.at(position).unicode() == 0xD83C
           && m_text.at(position + 1).unicode() >= 0xDDE6 && m_text.at(position + 1).unicode() <= 0xDDFF;
}

QTextBoundaryFinder EntryText::finderIn(const Span &window, QTextBoundaryFinder::BoundaryType type,
                                        qsizetype position) const
{
    QTextBoundaryFinder finder(type, m_text.constData() + window.start, window.end - window.start);
    finder.setPosition(position - window.start);
    return finder;
}

qsizetype EntryText::characterBoundary(qsizetype position, bool forward) const
{
    position = onCharacterStart(position);
    if (forward ? position >= m_text.size() : position <= 0)
        return position;
    const Span window = around(position, kCharacterWindow);
    QTextBoundaryFinder finder = finderIn(window, QTextBoundaryFinder::Grapheme, position);
    const qsizetype boundary = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (boundary < 0)
        return forward ? window.end : window.start;
    return window.start + boundary;
}

qsizetype EntryText::segmentEnd(qsizetype position) const
{
    position = onCharacterStart(position);
    if (position >= m_text.size())
        return m_text.size();
    const Span window = around(position, kWordWindow);
    const qsizetype next = finderIn(window, QTextBoundaryFinder::Word, position).toNextBoundary();
    return next < 0 ? window.end : window.start + next;
}

qsizetype EntryText::nextWordStart(qsizetype position) const
{
    // To the end of this word, then past the blanks after it.
    position = onCharacterStart(position);
    qsizetype at = position < m_text.size() && !isBlank(m_text.at(position)) ? segmentEnd(position) : position;
    const qsizetype limit = std::min(m_text.size(), at + kWordWindow);
    while (at < limit && isBlank(m_text.at(at)))
        ++at;
    return at;
}

qsizetype EntryText::previousWordStart(qsizetype position) const
{
    position = onCharacterStart(position);
    if (position <= 0)
        return 0;
    const Span window = around(position, kWordWindow);
    qsizetype at = position;
    while (at > window.start && isBlank(m_text.at(at - 1)))
        --at;
    if (at <= window.start)
        return window.start;
    const qsizetype previous = finderIn(window, QTextBoundaryFinder::Word, at).toPreviousBoundary();
    return previous < 0 ? window.start : window.start + previous;
}

void EntryText::wordAround(qsizetype position, qsizetype *start, qsizetype *end) const
{
    position = onCharacterStart(position);
    if (m_text.isEmpty()) {
        *start = *end = 0;
        return;
    }
    if (position >= m_text.size())
        position = previousCharacter(position);
    const Span window = around(position, kWordWindow);
    QTextBoundaryFinder finder = finderIn(window, QTextBoundaryFinder::Word, position);
    const qsizetype from = finder.isAtBoundary() ? position - window.start : finder.toPreviousBoundary();
    finder.setPosition(position - window.start);
    const qsizetype to = finder.toNextBoundary();
    *start = window.start + std::max<qsizetype>(0, from);
    *end = to < 0 ? window.end : window.start + to;
}
