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

bool isBlank(QChar c) { return c.isSpace(); }

} // namespace

qsizetype EntryText::onCharacterStart(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    if (position > 0 && position < m_text.size() && m_text.at(position).isLowSurrogate()
        && m_text.at(position - 1).isHighSurrogate())
        --position;
    return position;
}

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
    from = onCharacterStart(from);
    to = std::max(from, onCharacterStart(to));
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
    Change change = apply(from, to, text);
    if (change.removed.isEmpty() && change.inserted.isEmpty())
        return change;
    m_redo.clear();
    record({change.position, change.removed, change.inserted, cursorBefore, anchorBefore, kind});
    return change;
}

EntryText::Change EntryText::replaceSelection(const QString &text, Kind kind)
{
    return replace(selectionStart(), selectionEnd(), text, kind);
}

void EntryText::record(Step step)
{
    // Typing or deleting in a row adds to the step it began.
    if (m_openStep && step.kind != Kind::Other && !m_undo.empty() && m_undo.back().kind == step.kind) {
        Step &last = m_undo.back();
        const bool typedOn = step.kind == Kind::Typing && step.removed.isEmpty()
            && step.position == last.position + last.inserted.size();
        const bool deletedBack = step.kind == Kind::DeletingBack && step.inserted.isEmpty()
            && step.position + step.removed.size() == last.position;
        const bool deletedForward = step.kind == Kind::DeletingForward && step.inserted.isEmpty()
            && step.position == last.position;
        if (typedOn || deletedBack || deletedForward) {
            m_undoCharacters += step.removed.size() + step.inserted.size();
            if (typedOn) {
                last.inserted += step.inserted;
            } else if (deletedBack) {
                last.removed.prepend(step.removed);
                last.position = step.position;
            } else {
                last.removed += step.removed;
            }
            dropOldestSteps();
            return;
        }
    }
    m_undoCharacters += step.removed.size() + step.inserted.size();
    m_openStep = step.kind != Kind::Other;
    m_undo.push_back(std::move(step));
    dropOldestSteps();
}

void EntryText::dropOldestSteps()
{
    // The newest step stays, whatever its size, so the last edit can always be undone.
    while (m_undoCharacters > MaxUndoCharacters && m_undo.size() > 1) {
        m_undoCharacters -= m_undo.front().removed.size() + m_undo.front().inserted.size();
        m_undo.pop_front();
    }
}

EntryText::Change EntryText::undo()
{
    if (m_undo.empty())
        return {m_cursor, QString(), QString(), m_cursor, hasSelection()};
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_undoCharacters -= step.removed.size() + step.inserted.size();
    Change change = apply(step.position, step.position + step.inserted.size(), step.removed);
    m_cursor = step.cursorBefore;
    m_anchor = step.anchorBefore;
    m_openStep = false;
    m_redo.push_back(std::move(step));
    return change;
}

EntryText::Change EntryText::redo()
{
    if (m_redo.empty())
        return {m_cursor, QString(), QString(), m_cursor, hasSelection()};
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    Change change = apply(step.position, step.position + step.removed.size(), step.inserted);
    m_openStep = false;
    m_undoCharacters += step.removed.size() + step.inserted.size();
    m_undo.push_back(std::move(step));
    dropOldestSteps();
    return change;
}

EntryText::Span EntryText::around(qsizetype position, qsizetype reach) const
{
    qsizetype start = std::max<qsizetype>(0, position - reach);
    qsizetype end = std::clamp<qsizetype>(position + reach, 0, m_text.size());
    if (start > 0 && start < m_text.size() && m_text.at(start).isLowSurrogate())
        --start;
    if (end < m_text.size() && m_text.at(end).isLowSurrogate())
        ++end;
    return {start, std::max(start, end)};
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
