#include "app/controls/ChatLog.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/controls/ChatLogAccessible.h"
#include "app/controls/LogScrollBar.h"

namespace {

constexpr int kMargin = LogLayout::Margin;
// The shortest time between two drawings while text keeps coming.
constexpr int kFrameMs = 16;
// While the view follows the newest line, its scroll bar stands at the end
// whatever comes; only the length of its slider changes, which nobody sees
// line by line, and drawing the bar costs more than drawing the line. So it
// takes its new length at most this often.
constexpr int kScrollBarFollowMs = 500;

} // namespace

ChatLog::ChatLog(QWidget *parent)
    : QAbstractScrollArea(parent),
      m_layout(m_store, this),
      m_cursor(m_store, m_layout),
      m_notifier(this, m_store)
{
    ChatLogAccessible::install();
    m_scrollBar = new LogScrollBar(this);
    setVerticalScrollBar(m_scrollBar);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Locked, but reachable with the keyboard: the user can still scroll and
    // select, and Tab moves on.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    // The view paints every pixel of itself: nothing behind it is drawn first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &ChatLog::drawFrame);
    m_sinceFrame.start();
    m_scrollBarTimer.setSingleShot(true);
    connect(&m_scrollBarTimer, &QTimer::timeout, this, &ChatLog::updateScrollBar);
    m_sinceScrollBar.start();
}

ChatLog::~ChatLog() = default;

// ---- text ----

void ChatLog::appendText(const QString &text)
{
    const qint64 firstLine = m_store.firstLineNumber();
    const qint64 lastLine = firstLine + m_store.lineCount() - 1;
    const qint64 oldEnd = m_store.shownEnd();
    // A selection, or a caret away from the end, is drawn elsewhere: the
    // next frame draws the whole view anew.
    if (hasSelection() || m_cursor.caret() != oldEnd)
        m_changedLine = firstLine;
    QString dropped;
    if (!text.isEmpty()) {
        m_store.append(text, QAccessible::isActive() ? &dropped : nullptr);
        // The line that was last may have grown; lines before it never change.
        m_layout.forgetLine(lastLine);
        if (m_changedLine < 0)
            m_changedLine = lastLine;
        // Old lines go rarely, about half of them at a time.
        if (m_store.firstLineNumber() != firstLine)
            m_layout.forgetLinesBefore(m_store.firstLineNumber());
    }
    m_topLine = std::max(m_topLine, m_store.firstLineNumber());
    m_cursor.forgetColumn();
    m_following = true;
    // Scroll bar and view come to the end at once if the user had moved
    // them; during a flood they are there already and wait for the frame.
    if (verticalScrollBar()->value() != verticalScrollBar()->maximum()) {
        m_settingScrollBar = true;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        m_settingScrollBar = false;
    }
    scheduleFrame();
    m_notifier.appended(oldEnd, dropped, m_cursor, isSignalConnected(QMetaMethod::fromSignal(&ChatLog::textShown)));
}

int ChatLog::shownLength() const { return m_store.keptOffset(m_notifier.readersEnd()); }

QString ChatLog::shownText(int from, int to) const
{
    return m_store.shownText(m_store.absoluteOffset(from),
                             std::min(m_store.absoluteOffset(to), m_notifier.readersEnd()));
}

int ChatLog::caretPosition() const { return m_store.keptOffset(m_cursor.caret()); }

void ChatLog::setCaretPosition(int position) { moveCaret(m_store.absoluteOffset(position), false); }

void ChatLog::selection(int *start, int *end) const
{
    *start = m_store.keptOffset(m_cursor.selectionStart());
    *end = m_store.keptOffset(m_cursor.selectionEnd());
}

void ChatLog::setSelection(int start, int end)
{
    m_cursor.setAnchor(m_store.absoluteOffset(start));
    moveCaret(m_store.absoluteOffset(end), true);
}

void ChatLog::selectAll()
{
    m_cursor.selectAll();
    viewport()->update();
    m_notifier.selectionChanged();
}

void ChatLog::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

QString ChatLog::selectedText() const { return m_store.copiedText(m_cursor.selectionStart(), m_cursor.selectionEnd()); }

// ---- the view ----

void ChatLog::scheduleFrame()
{
    if (m_frameTimer.isActive())
        return;
    const qint64 since = m_sinceFrame.elapsed();
    if (since >= kFrameMs)
        drawFrame();
    else
        m_frameTimer.start(int(kFrameMs - since));
}

void ChatLog::drawFrame()
{
    // A box that is not shown lays out nothing: it catches up when shown.
    if (!isVisible())
        return;
    m_sinceFrame.restart();
    const qint64 oldTop = m_topLine;
    const qreal oldOffset = m_topOffset;
    const qint64 changed = std::exchange(m_changedLine, -1);
    if (m_following)
        keepAtBottom();
    const qint64 sinceScrollBar = m_sinceScrollBar.elapsed();
    if (!m_following || sinceScrollBar >= kScrollBarFollowMs)
        updateScrollBar();
    else if (!m_scrollBarTimer.isActive())
        m_scrollBarTimer.start(int(kScrollBarFollowMs - sinceScrollBar));

    // When only lines at the end came and the line that changed first is
    // still in view, what is shown moves up and only the new part is drawn.
    const qint64 first = m_store.firstLineNumber();
    if (changed >= m_topLine && oldTop >= first && oldTop <= m_topLine) {
        qreal moved = m_topOffset - oldOffset;
        for (qint64 line = oldTop; line < m_topLine; ++line)
            moved += m_layout.lineHeight(line);
        qreal changedTop = kMargin - m_topOffset;
        for (qint64 line = m_topLine; line < changed && changedTop < viewport()->height(); ++line)
            changedTop += m_layout.lineHeight(line);
        if (moved >= 0 && moved < viewport()->height() && moved == std::floor(moved)) {
            if (moved > 0)
                viewport()->scroll(0, -int(moved));
            const int top = std::max(0, int(std::floor(changedTop)));
            viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
            return;
        }
    }
    viewport()->update();
}

void ChatLog::keepAtBottom() { std::tie(m_topLine, m_topOffset) = m_layout.newestAtBottom(); }

void ChatLog::scrollByPixels(qreal dy)
{
    const qint64 first = m_store.firstLineNumber();
    const qint64 last = first + m_store.lineCount() - 1;
    m_topLine = std::clamp(m_topLine, first, last);
    m_topOffset += dy;
    while (m_topOffset < 0 && m_topLine > first)
        m_topOffset += m_layout.lineHeight(--m_topLine);
    m_topOffset = std::max<qreal>(0, m_topOffset);
    while (m_topLine < last && m_topOffset >= m_layout.lineHeight(m_topLine))
        m_topOffset -= m_layout.lineHeight(m_topLine++);

    // Never past the bottom: there the view follows the newest line again.
    const auto [bottomTop, bottomOffset] = m_layout.newestAtBottom();
    m_following = m_topLine > bottomTop || (m_topLine == bottomTop && m_topOffset >= bottomOffset);
    updateScrollBar();
    viewport()->update();
}

void ChatLog::updateScrollBar()
{
    if (!isVisible())
        return;
    // The bar counts lines: its value is the line at the top of the view, its
    // end the top line of the view that shows the newest line at the bottom.
    // A view that follows the newest line is brought there first, and drawn
    // anew if that moves it: the frame that comes next takes what is on
    // screen to be at the view's top.
    const auto [bottomTop, bottomOffset] = m_layout.newestAtBottom();
    const qint64 first = m_store.firstLineNumber();
    if (m_following && (m_topLine != bottomTop || m_topOffset != bottomOffset)) {
        m_topLine = bottomTop;
        m_topOffset = bottomOffset;
        viewport()->update();
    }

    m_scrollBarTimer.stop();
    m_sinceScrollBar.restart();
    m_settingScrollBar = true;
    const int rows = std::max(1, int(viewport()->height() / std::max(1, fontMetrics().height())));
    const int end = int(bottomTop - first);
    m_scrollBar->setSpan(end, rows, m_following ? end : int(m_topLine - first));
    m_settingScrollBar = false;
}

void ChatLog::scrollContentsBy(int, int)
{
    if (m_settingScrollBar)
        return;
    // The user moved the bar: the view starts at the line it names.
    QScrollBar *bar = verticalScrollBar();
    m_following = bar->value() >= bar->maximum();
    m_topLine = m_store.firstLineNumber() + bar->value();
    m_topOffset = 0;
    if (m_following)
        keepAtBottom();
    viewport()->update();
}

void ChatLog::ensureVisible(qint64 offset)
{
    if (offset == m_store.shownEnd()) {
        m_following = true;
        updateScrollBar();
        viewport()->update();
        return;
    }
    if (!isVisible())
        return;
    const qint64 line = m_store.lineNumberAt(offset);
    const QTextLayout &layout = m_layout.layoutOf(line);
    const QTextLine row =
        layout.lineForTextPosition(int(offset - m_store.lineShownStart(line - m_store.firstLineNumber())));
    const qreal rowTop = row.isValid() ? row.y() : 0;
    const qreal rowBottom = row.isValid() ? row.y() + row.height() : m_layout.lineHeight(line);

    if (line < m_topLine || (line == m_topLine && rowTop < m_topOffset)) {
        m_topLine = line;
        m_topOffset = rowTop;
        m_following = false;
    } else {
        // The top that shows the offset's row at the bottom of the view.
        const auto [top, offset] = m_layout.topShowingAtBottom(line, rowBottom);
        if (top > m_topLine || (top == m_topLine && offset > m_topOffset)) {
            m_topLine = top;
            m_topOffset = offset;
            m_following = false;
        }
    }
    updateScrollBar();
    viewport()->update();
}

void ChatLog::showOffset(int offset) { ensureVisible(m_store.clampShown(m_store.absoluteOffset(offset))); }

void ChatLog::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(event->rect(), palette().brush(group, QPalette::Base));
    painter.setPen(palette().color(group, QPalette::Text));

    const qint64 selectionStart = m_cursor.selectionStart();
    const qint64 selectionEnd = m_cursor.selectionEnd();
    const qint64 caret = m_cursor.caret();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));

    const qint64 first = m_store.firstLineNumber();
    const qint64 last = first + m_store.lineCount() - 1;
    const qint64 top = std::clamp(m_topLine, first, last);
    qreal y = kMargin - m_topOffset;
    qint64 line = top;
    for (; line <= last && y < viewport()->height(); ++line) {
        QTextLayout &layout = m_layout.layoutOf(line);
        const qreal height = m_layout.lineHeight(line);
        if (y + height > event->rect().top() && y < event->rect().bottom() + 1) {
            const qint64 start = m_store.lineShownStart(line - first);
            const qint64 end = start + layout.text().size();
            QList<QTextLayout::FormatRange> selections;
            if (selectionStart < selectionEnd && selectionStart <= end && selectionEnd > start) {
                const int from = int(std::max(selectionStart, start) - start);
                const int to = int(std::min(selectionEnd, end) - start);
                selections.append({from, to - from, selected});
            }
            layout.draw(&painter, QPointF(kMargin, y), selections);
            if (hasFocus() && !hasSelection() && caret >= start && caret <= end)
                layout.drawCursor(&painter, QPointF(kMargin, y), int(caret - start));
        }
        y += height;
    }
    // Keep the lines around the view laid out, and no others.
    m_layout.keepAround(top, line);
}

void ChatLog::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Nothing was laid out while hidden: the view and its bar catch up at
    // once, before the view is drawn.
    updateScrollBar();
}

void ChatLog::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void ChatLog::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layout.forgetAll();
        updateScrollBar();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
}

bool ChatLog::event(QEvent *event)
{
    // Shortcuts of the window never take the keys the log answers itself.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// ---- the caret, moved by keys and the mouse ----

void ChatLog::moveCaret(qint64 absoluteOffset, bool keepAnchor)
{
    const bool hadSelection = m_cursor.hasSelection();
    m_cursor.moveCaret(absoluteOffset, keepAnchor);
    caretMoved(hadSelection);
}

void ChatLog::caretMoved(bool hadSelection)
{
    ensureVisible(m_cursor.caret());
    m_notifier.caretMoved();
    if (hadSelection || m_cursor.hasSelection())
        m_notifier.selectionChanged();
}

void ChatLog::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    const bool hadSelection = m_cursor.hasSelection();
    const int pageRows = std::max(1, int(viewport()->height() / std::max(1, fontMetrics().height())) - 1);
    if (!m_cursor.moveByKey(event->key(), modifiers, pageRows)) {
        event->ignore(); // read-only: typed text goes nowhere
        return;
    }
    caretMoved(hadSelection);
}

qint64 ChatLog::absoluteAt(const QPoint &point) const
{
    const qint64 first = m_store.firstLineNumber();
    const qint64 last = first + m_store.lineCount() - 1;
    qreal y = kMargin - m_topOffset;
    if (point.y() < y)
        return m_store.lineShownStart(std::clamp(m_topLine, first, last) - first);
    for (qint64 line = std::clamp(m_topLine, first, last); line <= last; ++line) {
        const QTextLayout &layout = m_layout.layoutOf(line);
        const qreal height = m_layout.lineHeight(line);
        if (point.y() < y + height) {
            const qreal inside = point.y() - y;
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine row = layout.lineAt(i);
                if (inside < row.y() + row.height() || i + 1 == layout.lineCount())
                    return m_store.lineShownStart(line - first) + row.xToCursor(point.x() - kMargin);
            }
        }
        y += height;
    }
    return m_store.shownEnd();
}

void ChatLog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_selectingByMouse = true;
    m_cursor.forgetColumn();
    moveCaret(absoluteAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ChatLog::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selectingByMouse || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past the top or the bottom scrolls the view on.
    if (point.y() < 0)
        scrollByPixels(-fontMetrics().height());
    else if (point.y() > viewport()->height())
        scrollByPixels(fontMetrics().height());
    moveCaret(absoluteAt(point), true);
}

void ChatLog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selectingByMouse) {
        m_selectingByMouse = false;
        if (hasSelection() && QApplication::clipboard()->supportsSelection())
            QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
    }
}

void ChatLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A double click selects the word under the pointer.
    const auto [from, to] = m_cursor.wordAt(absoluteAt(event->position().toPoint()));
    m_cursor.setAnchor(from);
    moveCaret(to, true);
    m_selectingByMouse = false;
}

void ChatLog::wheelEvent(QWheelEvent *event)
{
    // Scrolled by rows, not by whole lines: a long line wraps to many rows.
    const int rows = QApplication::wheelScrollLines();
    const qreal steps = -event->angleDelta().y() / 120.0;
    if (steps != 0)
        scrollByPixels(steps * rows * fontMetrics().height());
    event->accept();
}

void ChatLog::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ChatLog::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ChatLog::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(tr("&Copy"), this, &ChatLog::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu->addSeparator();
    QAction *all = menu->addAction(tr("Select All"), this, &ChatLog::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(shownLength() > 0);
    menu->popup(event->globalPos());
}

// ---- places on screen ----

QRect ChatLog::characterRect(int offset) const
{
    if (!isVisible())
        return QRect();
    const qint64 at = m_store.clampShown(m_store.absoluteOffset(offset));
    const qint64 first = m_store.firstLineNumber();
    const qint64 last = first + m_store.lineCount() - 1;
    const qint64 line = m_store.lineNumberAt(at);
    if (line < m_topLine)
        return QRect();
    qreal y = kMargin - m_topOffset;
    for (qint64 n = std::clamp(m_topLine, first, last); n < line; ++n) {
        y += m_layout.lineHeight(n);
        if (y > viewport()->height())
            return QRect();
    }
    const QTextLayout &layout = m_layout.layoutOf(line);
    const int inLine = int(at - m_store.lineShownStart(line - first));
    const QTextLine row = layout.lineForTextPosition(inLine);
    if (!row.isValid())
        return QRect();
    // Where the character's glyphs are drawn: where text of two directions
    // meets, the places before and after it need not be beside it.
    const int next = inLine < layout.text().size() ? layout.nextCursorPosition(inLine) : inLine;
    qreal left = row.cursorToX(inLine);
    qreal width = 1;
    if (next > inLine) {
        QRectF glyphs;
        const QList<QGlyphRun> runs = row.glyphRuns(inLine, next - inLine);
        for (const QGlyphRun &run : runs)
            glyphs |= run.boundingRect();
        if (glyphs.width() > 0) {
            left = glyphs.left();
            width = glyphs.width();
        } else {
            width = std::max<qreal>(1, std::abs(row.cursorToX(next) - left));
        }
    }
    const QRectF rect(kMargin + left, y + row.y(), width, row.height());
    if (rect.bottom() < 0 || rect.top() > viewport()->height())
        return QRect();
    return rect.toAlignedRect();
}

int ChatLog::offsetAt(const QPoint &viewportPoint) const
{
    if (!isVisible() || !viewport()->rect().contains(viewportPoint))
        return -1;
    return m_store.keptOffset(absoluteAt(viewportPoint));
}
