#pragma once

#include <Qt>

#include <algorithm>
#include <utility>

class LogLayout;
class LogStore;

// The chat log's caret and the anchor of its selection, as absolute shown
// offsets (see LogStore), and where the keys move them over the lines as
// they are laid out. It draws and tells nothing: the box does.
class LogCursor
{
public:
    LogCursor(const LogStore &store, const LogLayout &layout);

    qint64 caret() const { return m_caret; }
    qint64 anchor() const { return m_anchor; }
    bool hasSelection() const { return m_anchor != m_caret; }
    qint64 selectionStart() const { return std::min(m_caret, m_anchor); }
    qint64 selectionEnd() const { return std::max(m_caret, m_anchor); }

    // Both are kept within what the store keeps.
    void moveCaret(qint64 offset, bool keepAnchor);
    void setAnchor(qint64 offset);
    // Both brought within from and to, as when old lines go.
    void keepWithin(qint64 from, qint64 to);
    void selectAll();
    // The next up or down key takes the caret's own column again.
    void forgetColumn() { m_wantedX = -1; }

    // Moves the caret as a key does (characters, words, rows, pages, the
    // row's or the text's start and end), pageRows rows a page; false for a
    // key that moves nothing.
    bool moveByKey(int key, Qt::KeyboardModifiers modifiers, int pageRows);
    // The word at an offset, as a double click selects it: its start and end.
    std::pair<qint64, qint64> wordAt(qint64 offset) const;

private:
    qint64 movedBy(int key, Qt::KeyboardModifiers modifiers, int pageRows) const;
    qint64 verticalMove(qint64 from, int rows) const;
    qint64 rowEdge(qint64 from, bool end) const;
    qreal caretX() const;

    const LogStore &m_store;
    const LogLayout &m_layout;
    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    qreal m_wantedX = -1; // where up and down keep the caret, across short rows
};
