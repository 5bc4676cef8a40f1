/*
 * Keeps a line of UTF-16 text with its caret and anchor, and a history of full copies. Incoming
 * positions are clamped and moved off the middle of a surrogate pair; an edit then changes the
 * current state and either extends the newest undo step or pushes a new one. Undo and redo pass
 * steps between two stacks and restore the matching copy.
 */
#include "fuzz/PlainEntryText.h"

#include <algorithm>

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

bool PlainEntryText::splitsPair(std::size_t at) const
{
    const std::u16string &text = m_now.text;
    return at > 0 && at < text.size() && isLowSurrogate(text[at]) && isHighSurrogate(text[at - 1]);
}

std::size_t PlainEntryText::placed(long position) const
{
    // Clamped while still signed, so -1 becomes 0 instead of wrapping to a huge index.
    const std::size_t at = std::size_t(std::clamp<long>(position, 0, long(m_now.text.size())));
    return splitsPair(at) ? at - 1 : at;
}

void PlainEntryText::setText(const std::u16string &text)
{
    m_now = {text, text.size(), text.size()};
    m_undo.clear();
    m_redo.clear();
    m_open = Kind::Other;
}

void PlainEntryText::setCursor(long position, bool keepAnchor)
{
    m_now.cursor = placed(position);
    if (!keepAnchor)
        m_now.anchor = m_now.cursor;
    m_open = Kind::Other;
}

void PlainEntryText::select(long anchor, long cursor)
{
    m_now.anchor = placed(anchor);
    m_now.cursor = placed(cursor);
    m_open = Kind::Other;
}

bool PlainEntryText::continuesOpenStep(Kind kind, std::size_t start, std::size_t end, const std::u16string &text) const
{
    if (kind != m_open || m_undo.empty())
        return false;
    switch (kind) {
    // Typing one character at 3 leaves the edge at 4, so an insertion at 4 joins the step; typing
    // over a selection starts a new one.
    case Kind::Typing: return start == end && start == m_openEdge;
    // Deleting [4, 5) leaves the edge at 4, where the next deletion, [3, 4), must end.
    case Kind::DeletingBack: return text.empty() && end == m_openEdge;
    case Kind::DeletingForward: return text.empty() && start == m_openEdge;
    case Kind::Other: break;
    }
    return false;
}

void PlainEntryText::replace(long from, long to, const std::u16string &text, Kind kind)
{
    const std::size_t start = placed(from);
    const std::size_t end = std::max(start, placed(to));
    const State before = m_now;
    m_now.text.replace(start, end - start, text);
    const std::size_t after = start + text.size();
    m_now.cursor = m_now.anchor = splitsPair(after) ? after + 1 : after;
    // The caret is already placed and the selection gone, but what could be redone stays.
    if (start == end && text.empty())
        return;
    m_redo.clear();
    if (continuesOpenStep(kind, start, end, text)) {
        // The step's before is left alone, so one undo takes back the whole run.
        m_undo.back().after = m_now;
    } else {
        m_undo.push_back({before, m_now});
        m_open = kind;
    }
    m_openEdge = kind == Kind::Typing ? start + text.size() : start;
}

void PlainEntryText::replaceSelection(const std::u16string &text, Kind kind)
{
    replace(long(std::min(m_now.cursor, m_now.anchor)), long(std::max(m_now.cursor, m_now.anchor)), text, kind);
}

void PlainEntryText::moveSelection(long position)
{
    const std::size_t at = placed(position);
    const std::size_t start = std::min(m_now.cursor, m_now.anchor);
    const std::size_t end = std::max(m_now.cursor, m_now.anchor);
    if (start == end || (at >= start && at <= end))
        return;
    const State before = m_now;
    const std::u16string moved = m_now.text.substr(start, end - start);
    std::u16string text = m_now.text.substr(0, start) + m_now.text.substr(end);
    // With "abcdef", [1, 3) selected and at 5, taking out "bc" shifts the target to 3, giving
    // "adebcf".
    const std::size_t to = at > end ? at - moved.size() : at;
    text.insert(to, moved);
    m_now.text = text;
    const std::size_t after = to + moved.size();
    m_now.cursor = splitsPair(after) ? after + 1 : after;
    m_now.anchor = splitsPair(to) ? to - 1 : to;
    m_redo.clear();
    m_undo.push_back({before, m_now});
    m_open = Kind::Other;
}

void PlainEntryText::undo()
{
    if (m_undo.empty())
        return;
    m_redo.push_back(m_undo.back());
    m_undo.pop_back();
    m_now = m_redo.back().before;
    // Typing after an undo starts its own step instead of extending an older one.
    m_open = Kind::Other;
}

void PlainEntryText::redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back(m_redo.back());
    m_redo.pop_back();
    m_now = m_undo.back().after;
    m_open = Kind::Other;
}
