#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include "app/controls/ChatLogNotifier.h"
#include "app/controls/LogCursor.h"
#include "app/controls/LogLayout.h"
#include "app/controls/log/LogStore.h"

class LogScrollBar;

// The chat log: a locked multi-line box that is only ever appended to.
//
// What it keeps and how that shows (line ends, control pictures, the cut of
// endless lines, the bound on what one character shows, the caps) is the
// LogStore's; the lines laid out for the view are the LogLayout's, the caret
// and the selection the LogCursor's, and what screen readers and textShown
// are told the ChatLogNotifier's. This box paints, scrolls, turns events
// into calls of those, and lays out nothing while it is not shown.
// However fast text comes, it draws at most once a frame: at once when the
// last drawing is a frame old, else when it is. Every append brings the
// caret and the view to the newest text. The user can scroll, select with
// the mouse and the keyboard, select all and copy (what is copied is the
// text as shown, with what a character leaves out on screen put back); the
// text is read by screen readers through the accessible text interface, in
// the form shown: every line end, and every cut of a long line, as one "\n".
class ChatLog : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxLength = LogStore::MaxLength;
    static constexpr qsizetype MaxLines = LogStore::MaxLines;
    static constexpr int MaxShownLineLength = LogStore::MaxShownLineLength;

    explicit ChatLog(QWidget *parent = nullptr);
    ~ChatLog() override;

    // Old text followed by the new, then the caret at the end, in view.
    void appendText(const QString &text);
    // What is appended next begins a new stream (a new connection).
    void startStream() { m_store.startStream(); }
    // Everything appended and still kept, unchanged.
    QString text() const { return m_store.text(); }
    // Whether what is appended next starts a line of its own.
    bool atLineStart() const { return m_store.atLineStart(); }

    bool isReadOnly() const { return true; }
    // Lines wrap at the box's width; there is no horizontal scrolling.
    bool wrapsAtWidth() const { return true; }

    // The lines on screen, the oldest kept first.
    qsizetype lineCount() const { return m_store.lineCount(); }
    QString shownLine(qsizetype index) const { return m_store.shownLine(index); }

    // The shown text, as a screen reader reads it: offsets count from the
    // oldest kept line, one "\n" between lines.
    int shownLength() const;
    QString shownText(int from, int to) const;
    // The line on screen that holds an offset (the "\n" after a line counts
    // with it), and where a line starts.
    qsizetype lineAt(int offset) const { return m_store.lineAt(m_store.absoluteOffset(offset)); }
    int lineStart(qsizetype index) const { return m_store.keptOffset(m_store.lineShownStart(index)); }
    int caretPosition() const;
    void setCaretPosition(int position);
    bool hasSelection() const { return m_cursor.hasSelection(); }
    void selection(int *start, int *end) const;
    void setSelection(int start, int end);
    void selectAll();
    void copy() const;
    // Where a character is drawn, in the box's viewport; empty when it is out
    // of view. And the character drawn at a point of the viewport, or -1.
    QRect characterRect(int offset) const;
    int offsetAt(const QPoint &viewportPoint) const;
    // Scrolls the view so that the character at offset is in it.
    void showOffset(int offset);
    // How many lines are laid out and kept so: those in view and a few
    // dozen around them, never more than a thousand or so.
    qsizetype laidOutLines() const { return m_layout.size(); }
    // Whether a frame, or the scroll bar's new length, is still to be drawn.
    bool isDrawingDue() const { return m_frameTimer.isActive() || m_scrollBarTimer.isActive(); }

signals:
    // After each append: the appended text as the log shows it, with "\n"
    // at each line end and at each cut of a long line. Of lines that the
    // caps dropped before they were ever shown, only the last line end is
    // in it.
    void textShown(const QString &shown);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void scheduleFrame();
    void drawFrame();
    void keepAtBottom();
    void scrollByPixels(qreal dy);
    void updateScrollBar();
    void ensureVisible(qint64 absoluteOffset);

    qint64 absoluteAt(const QPoint &viewportPoint) const;
    void moveCaret(qint64 absoluteOffset, bool keepAnchor);
    // Shows the caret, and tells screen readers where it went.
    void caretMoved(bool hadSelection);
    QString selectedText() const;

    LogStore m_store;
    LogLayout m_layout;

    // The view: the line at its top and how many pixels of it are above.
    qint64 m_topLine = 0;
    qreal m_topOffset = 0;
    bool m_following = true; // the view stays on the newest line
    qint64 m_changedLine = -1; // the first line changed since the last frame, if any
    bool m_settingScrollBar = false;
    LogScrollBar *m_scrollBar; // owned by the box

    LogCursor m_cursor;
    bool m_selectingByMouse = false;

    QTimer m_frameTimer;
    QElapsedTimer m_sinceFrame;
    QTimer m_scrollBarTimer;
    QElapsedTimer m_sinceScrollBar;

    ChatLogNotifier m_notifier;
};
