#include "app/controls/LogLayout.h"

#include <QAbstractScrollArea>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/controls/log/LogStore.h"

namespace {

// Laid-out lines kept beyond those in view, and the most kept at all: lines
// far from the view are laid out again when they come back into it.
constexpr int kSpareLayouts = 64;
constexpr int kMostLayouts = 1024;

} // namespace

LogLayout::LogLayout(const LogStore &store, QAbstractScrollArea *box)
    : m_store(store),
      m_box(box)
{ }

LogLayout::~LogLayout() = default;

qreal LogLayout::width() const { return std::max(1, m_box->viewport()->width() - 2 * Margin); }

QTextLayout &LogLayout::layoutOf(qint64 lineNumber) const
{
    const qreal width = this->width();
    if (width != m_width) {
        m_layouts.clear();
        m_width = width;
    }
    if (const auto found = m_layouts.constFind(lineNumber); found != m_layouts.constEnd())
        return **found;
    if (m_layouts.size() >= kMostLayouts) {
        // Lines laid out for the view but not painted, while the window is
        // minimized, say, go here.
        m_layouts.removeIf([lineNumber](const auto &it) { return std::abs(it.key() - lineNumber) > kMostLayouts / 4; });
    }
    std::shared_ptr<QTextLayout> &layout = m_layouts[lineNumber];

    const QString text = m_store.shownLine(qsizetype(lineNumber - m_store.firstLineNumber()));
    layout = std::make_shared<QTextLayout>(text, m_box->font(), m_box->viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each line takes its direction from its own first strong character,
    // and a right-to-left line stands at the right.
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, Qt::AlignLeft));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    // Before Qt breaks a row within a word it looks for the word's end, and
    // in a long run without a break that is the run's end, again for every
    // row: a line of many rows of one word costs the square of its length.
    // A word longer than a row has pixels never fits on a row, so a row that
    // starts in one is broken anywhere at once, where Qt would break it.
    const qsizetype longestWord = qsizetype(width);
    std::vector<qsizetype> breaks;
    if (text.size() > longestWord) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
            breaks.push_back(at);
    }
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    auto nextBreak = breaks.cbegin();
    qreal y = 0;
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        if (!breaks.empty()) {
            nextBreak = std::upper_bound(nextBreak, breaks.cend(), qsizetype(row.textStart()));
            const bool inLongWord = nextBreak != breaks.cend() && *nextBreak - row.textStart() > longestWord;
            layout->setTextOption(inLongWord ? anywhere : option);
        }
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        // Rows stand on whole pixels, so that what is shown can be moved
        // by whole pixels and stay as it would be drawn anew.
        y += std::ceil(row.height());
    }
    layout->setTextOption(option);
    layout->endLayout();
    return *layout;
}

qreal LogLayout::lineHeight(qint64 lineNumber) const
{
    const QTextLayout &layout = layoutOf(lineNumber);
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return std::max<qreal>(1, last.y() + std::ceil(last.height()));
}

void LogLayout::forgetAll()
{
    m_layouts.clear();
    m_width = -1;
}

void LogLayout::forgetLinesBefore(qint64 lineNumber)
{
    m_layouts.removeIf([lineNumber](const auto &it) { return it.key() < lineNumber; });
}

std::pair<qint64, qreal> LogLayout::topShowingAtBottom(qint64 line, qreal bottom) const
{
    const qreal room = m_box->viewport()->height() - 2 * Margin;
    const qint64 first = m_store.firstLineNumber();
    qreal total = bottom;
    while (total < room && line > first)
        total += lineHeight(--line);
    return {line, std::max<qreal>(0, total - room)};
}

std::pair<qint64, qreal> LogLayout::newestAtBottom() const
{
    const qint64 last = m_store.firstLineNumber() + m_store.lineCount() - 1;
    return topShowingAtBottom(last, lineHeight(last));
}

void LogLayout::keepAround(qint64 first, qint64 end)
{
    if (m_layouts.size() > (end - first) + kSpareLayouts) {
        m_layouts.removeIf([first, end](const auto &it) {
            return it.key() < first - kSpareLayouts / 2 || it.key() > end + kSpareLayouts / 2;
        });
    }
}
