#pragma once

#include <QHash>

#include <memory>
#include <utility>

class LogStore;
class QAbstractScrollArea;
class QTextLayout;

// The chat log's lines laid out for its view: each line of the store as one
// QTextLayout in the box's font, wrapped at the width of its viewport, made
// when first asked for and kept while it stays near the view. Lines are
// named by their absolute numbers in the store.
// Heights stand on whole pixels, so that what is shown can be moved by
// whole pixels and stay as it would be drawn anew.
class LogLayout
{
public:
    // Space between the box's edge and its text, as a text document keeps.
    static constexpr int Margin = 4;

    LogLayout(const LogStore &store, QAbstractScrollArea *box);
    ~LogLayout();

    QTextLayout &layoutOf(qint64 lineNumber) const;
    qreal lineHeight(qint64 lineNumber) const;
    // The top of the view, as its line and the pixels of it above, that
    // shows a line down to bottom (in pixels from its top) at the view's
    // bottom; or the oldest line at the top if the view has room for more.
    std::pair<qint64, qreal> topShowingAtBottom(qint64 line, qreal bottom) const;
    std::pair<qint64, qreal> newestAtBottom() const;

    // The line that may have changed: the last one, which an append grows.
    void forgetLine(qint64 lineNumber) { m_layouts.remove(lineNumber); }
    void forgetLinesBefore(qint64 lineNumber);
    // All of them, as when the font changes.
    void forgetAll();
    // Keeps the lines from first up to end (those in view) laid out, with a
    // few around them, and forgets the others.
    void keepAround(qint64 first, qint64 end);
    // How many lines are laid out and kept so.
    qsizetype size() const { return m_layouts.size(); }

private:
    qreal width() const;

    const LogStore &m_store;
    QAbstractScrollArea *m_box;
    // By line number; mutable: laying out is a cache.
    mutable QHash<qint64, std::shared_ptr<QTextLayout>> m_layouts;
    mutable qreal m_width = -1;
};
