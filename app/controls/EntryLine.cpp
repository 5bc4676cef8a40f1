/*
 * Runs a one-line text box over three parts: m_text holds the text, caret and undo steps, m_editor
 * decides what an action does to them, and m_slice lays out and draws what is in view. Keys,
 * mouse, input methods, drops and the program's calls change the text through m_editor, and tell
 * passes on its Result as a refusal, a caret move or an edit. Edits and caret moves both send
 * accessibility events and end in showChange, which restarts the blinking and repaints. Two timers
 * share timerEvent, one for blinking and one for selecting beyond an edge.
 */
#include "app/controls/EntryLine.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextCharFormat>

#include <functional>

#include "app/controls/EntryLineAccessible.h"

namespace {

// The room a line edit leaves between its frame and its text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// How much text around the caret an input method sees.
constexpr qsizetype kInputMethodReach = 1024;

// While the mouse selects beyond an edge, the view moves on this often.
constexpr int kDragScrollMs = 50;

// Shared by the entry lines of the whole program, so changing it affects each of them.
int g_blinkTimeoutMs = EntryLine::DefaultBlinkTimeoutMs;

} // namespace

EntryLine::EntryLine(QWidget *parent)
    : QWidget(parent),
      m_editor(m_text, QGuiApplication::clipboard())
{
    EntryLineAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the widget no input method events, and composed text could
    // not be entered.
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setBackgroundRole(QPalette::Base);
    // The desktop's setting can change while the caret blinks, and the running timer still has the
    // old period.
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, &EntryLine::followFlashTime);
}

EntryLine::~EntryLine() = default;

// ---- The text and its caret, from the program ----

void EntryLine::setText(const QString &text)
{
    const EntryEditor::Result result = m_editor.setText(text);
    // A refused text leaves the view where it was, as it leaves the text.
    if (!result.refused)
        m_slice.startAtBeginning();
    tell(result);
}

void EntryLine::clear()
{
    // A replace leaves an undo step, where setText would drop the steps there are. A box that is
    // already empty is left alone, so nothing is told.
    if (!m_text.text().isEmpty())
        tell(m_editor.replace(0, m_text.size(), QString()));
}

void EntryLine::setCursorPosition(int position) { moveCaret(position, false); }

void EntryLine::setSelection(int start, int length)
{
    // The start is clamped before the length is added, so setSelection(-3, 4) selects 0 to 4. A
    // negative length puts the caret before the anchor: setSelection(5, -2) has its anchor at 5
    // and its caret at 3.
    const qsizetype from = std::clamp<qsizetype>(start, 0, m_text.size());
    tell(m_editor.select(from, from + length));
}

void EntryLine::selectAll() { tell(m_editor.selectAll()); }

void EntryLine::deselect() { moveCaret(m_text.cursor(), false); }

bool EntryLine::insert(const QString &text) { return tell(m_editor.insert(text)); }

bool EntryLine::replace(int from, int to, const QString &text) { return tell(m_editor.replace(from, to, text)); }

void EntryLine::undo() { tell(m_editor.undo()); }

void EntryLine::redo() { tell(m_editor.redo()); }

void EntryLine::copy() const { m_editor.copy(); }

void EntryLine::cut() { tell(m_editor.cut()); }

void EntryLine::paste() { tell(m_editor.paste()); }

// ---- What every change tells ----

bool EntryLine::tell(const EntryEditor::Result &result)
{
    if (result.refused) {
        emit textRefused();
        return false;
    }
    // The anchor may lie on either side of the caret, so the old pair is put in order before it is
    // compared with the new selection's start and end.
    if (result.changes.isEmpty())
        afterCaretMove(result.oldCursor, std::min(result.oldCursor, result.oldAnchor),
                       std::max(result.oldCursor, result.oldAnchor));
    else
        afterEdit(result.changes);
    // True says that nothing was refused, also when the call changed nothing.
    return true;
}

void EntryLine::afterEdit(const QList<EntryText::Change> &changes)
{
    if (changes.isEmpty())
        return;
    bool textChanged = false;
    for (const EntryText::Change &change : changes) {
        // The slice follows even a change that puts the same text back, though such a change is
        // told to nobody else.
        m_slice.follow(change);
        if (change.removed == change.inserted)
            continue;
        textChanged = true;
        if (!change.removed.isEmpty() && !change.inserted.isEmpty()) {
            QAccessibleTextUpdateEvent event(this, int(change.position), change.removed, change.inserted);
            QAccessible::updateAccessibility(&event);
        } else if (!change.removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, int(change.position), change.removed);
            QAccessible::updateAccessibility(&event);
        } else {
            // Here there is inserted text for certain: had both strings been empty, they would
            // have been equal and skipped above.
            QAccessibleTextInsertEvent event(this, int(change.position), change.inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    // An edit may leave a selection: the moved text, or what an undo brings back.
    if (m_text.hasSelection()) {
        QAccessibleTextSelectionEvent event(this, int(m_text.selectionStart()), int(m_text.selectionEnd()));
        event.setCursorPosition(cursorPosition());
        QAccessible::updateAccessibility(&event);
    } else if (changes.first().oldCursor != m_text.cursor() || textChanged) {
        // The first change holds the caret from before the whole action. The event is also sent
        // when the caret kept its position but the text changed, as when Delete takes the
        // character after it.
        QAccessibleTextCursorEvent event(this, cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
    showChange();
    // The signal comes last, when the slice, the screen readers and the input method have been
    // told, because a slot may change the text again. The emit needs this-> since the local
    // variable hides the signal's name.
    if (textChanged)
        emit this->textChanged(text());
}

void EntryLine::moveCaret(qsizetype position, bool keepAnchor) { tell(m_editor.setCursor(position, keepAnchor)); }

void EntryLine::afterCaretMove(qsizetype oldCursor, qsizetype oldStart, qsizetype oldEnd)
{
    const bool selectionMoved = oldStart != m_text.selectionStart() || oldEnd != m_text.selectionEnd();
    // A call that left things as they were sends no event and does not wake a resting caret.
    if (!selectionMoved && oldCursor == m_text.cursor())
        return;
    if (selectionMoved) {
        QAccessibleTextSelectionEvent event(this, int(m_text.selectionStart()), int(m_text.selectionEnd()));
        event.setCursorPosition(cursorPosition());
        QAccessible::updateAccessibility(&event);
    } else {
        // The range alone does not show every move: selecting from 5 to 2 after selecting from 2
        // to 5 keeps the range but takes the caret to its other end.
        QAccessibleTextCursorEvent event(this, cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
    showChange();
}

void EntryLine::showChange()
{
    // The input method serves the widget that has the focus, so without it there is nobody to
    // tell. The update makes it ask again for the caret's place, the selection and the text around
    // them.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    restartBlinking();
    update();
}

// ---- Keys ----

bool EntryLine::event(QEvent *event)
{
    // Whatever the user does in the box, the caret blinks again.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::InputMethod)
        restartBlinking();
    // Qt sends this event before it tries a key as a shortcut. Accepting it makes the key arrive
    // as an ordinary key press, so an undo shortcut of the window does not take the key away from
    // the box.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (EntryEditor::isEditingKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void EntryLine::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The signal goes out before the key is run, so a listener still finds the text from before
    // it. Ctrl with a letter is reported too, as its control code, while a text of two units, such
    // as a surrogate pair, is not. Enter counts as 13 even when the event carries no text.
    if (typed.size() == 1)
        emit keyPress(typed.at(0).unicode());
    else if (typed.isEmpty() && enter)
        emit keyPress(13);
    if (const std::optional<EntryEditor::Result> result = m_editor.runKey(event)) {
        tell(*result);
        event->accept();
        return;
    }
    // Enter, Escape, Tab, Up and the rest go on to the window.
    event->ignore();
}

// ---- Input methods ----

EntryText::Span EntryLine::inputMethodWindow() const { return m_text.around(m_text.cursor(), kInputMethodReach); }

void EntryLine::inputMethodEvent(QInputMethodEvent *event)
{
    // Taken before the commit below, which moves the caret and the window with it.
    const qsizetype windowStart = inputMethodWindow().start;
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        qsizetype from = m_text.selectionStart();
        qsizetype to = m_text.selectionEnd();
        // Without a replacement the committed text takes the selection's place. Otherwise the
        // start counts from the caret: with the caret at 10, a start of -3 and a length of 3
        // replace 7 to 10. Clamping keeps a request that reaches outside the text within it.
        if (event->replacementStart() != 0 || event->replacementLength() != 0) {
            from = std::clamp<qsizetype>(m_text.cursor() + event->replacementStart(), 0, m_text.size());
            to = std::clamp<qsizetype>(from + event->replacementLength(), from, m_text.size());
        }
        if (!tell(m_editor.replace(from, to, commit, EntryText::Kind::Typing))) {
            // Refused whole: what was being composed goes with it.
            m_slice.setPreedit(QString(), {});
            update();
            event->accept();
            return;
        }
    }
    const auto attributes = event->attributes();
    for (const QInputMethodEvent::Attribute &attribute : attributes) {
        if (attribute.type == QInputMethodEvent::Selection && event->preeditString().isEmpty()) {
            // Positions in the text the input method was given.
            setSelection(int(windowStart + attribute.start), attribute.length);
        }
    }
    // Text still being composed is held by the slice alone. It enters m_text, and with it the undo
    // steps, when it is committed.
    m_slice.setPreedit(event->preeditString(), attributes);
    update();
    event->accept();
}

QVariant EntryLine::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method sees a window of the text around the caret, so that a line of megabytes is
    // not handed over at each step. Positions are told from the window's start: if it begins at
    // 3976, a caret at 5000 is told as 1024.
    const auto [windowStart, windowEnd] = inputMethodWindow();
    const qsizetype cursor = m_text.cursor();
    switch (query) {
    case Qt::ImEnabled: return isEnabled();
    case Qt::ImCursorRectangle: return QRect(textRect().left() + caretX(), textTop(), 1, fontMetrics().height());
    case Qt::ImAnchorRectangle: {
        const QRect at = characterRect(int(m_text.anchor()));
        // An anchor at the end of the text or out of view has no character rectangle, and the
        // caret's place stands in for it.
        return at.isEmpty() ? inputMethodQuery(Qt::ImCursorRectangle)
                            : QVariant(QRect(at.topLeft(), QSize(1, at.height())));
    }
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return int(cursor - windowStart);
    // An anchor outside the window is told as being at its nearer edge, so that it fits the
    // surrounding text.
    case Qt::ImAnchorPosition: return int(std::clamp(m_text.anchor(), windowStart, windowEnd) - windowStart);
    case Qt::ImSurroundingText: return m_text.text().mid(windowStart, windowEnd - windowStart);
    case Qt::ImCurrentSelection: {
        const qsizetype from = std::clamp(m_text.selectionStart(), windowStart, windowEnd);
        const qsizetype to = std::clamp(m_text.selectionEnd(), windowStart, windowEnd);
        return m_text.text().mid(from, to - from);
    }
    case Qt::ImTextBeforeCursor: return m_text.text().mid(windowStart, cursor - windowStart);
    case Qt::ImTextAfterCursor: return m_text.text().mid(cursor, windowEnd - cursor);
    case Qt::ImMaximumTextLength: return MaxLength;
    // Unlike the other positions, this one counts from the start of the whole text.
    case Qt::ImAbsolutePosition: return int(cursor);
    case Qt::ImReadOnly: return false;
    default: return QWidget::inputMethodQuery(query);
    }
}

// ---- The mouse, the menu, drops ----

void EntryLine::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press soon after a double click, where it was made, selects all.
    if (m_doubleClicked.isValid()
        && m_doubleClicked.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        // The double click is used up, so a fourth quick press is an ordinary one.
        m_doubleClicked.invalidate();
        selectAll();
        // Moving the mouse with the button still down must not shrink what was just selected.
        m_selecting = false;
        event->accept();
        return;
    }
    // What is typed after the press is undone apart from what was typed before it.
    m_text.closeUndoStep();
    m_lastMouse = at;
    const int position = positionAt(at);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A press on the selection may start dragging it away.
    if (!shift && hasSelectedText() && position >= m_text.selectionStart() && position < m_text.selectionEnd()) {
        // The caret stays put until it is clear whether this becomes a drag, because moving it
        // would lose the selection. With 2 to 5 selected, positions 2 to 4 come here, while 5, the
        // selection's end, is an ordinary press.
        m_dragPending = true;
        event->accept();
        return;
    }
    moveCaret(position, shift);
    m_selecting = true;
    event->accept();
}

void EntryLine::dragSelectionAway()
{
    // The range and text are noted before exec, which handles events until the drop, so the line
    // may change in the meantime.
    const EntryEditor::Drag dragged = m_editor.startDrag();
    auto *data = new QMimeData;
    data->setText(dragged.text);
    // The drag takes over the data, and Qt deletes the drag itself, so neither is deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Dropped within the line, it has moved already.
    if (action == Qt::MoveAction && drag->target() != this)
        tell(m_editor.dragMovedAway(dragged));
}

void EntryLine::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragPending && (event->buttons() & Qt::LeftButton)) {
        // Smaller movements are taken for an unsteady hand, and the press can still end as a
        // click.
        if ((event->position().toPoint() - m_lastMouse).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag starts, since the drag takes the button's release and
            // mouseReleaseEvent may not see it.
            m_dragPending = false;
            dragSelectionAway();
        }
        return;
    }
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    m_lastMouse = event->position().toPoint();
    moveCaret(positionAt(m_lastMouse), true);
    const QRect area = textRect();
    // A mouse held still beyond the edge sends no more move events, so a timer carries the
    // selection on until it comes back inside or the button is released.
    if (m_lastMouse.x() < area.left() || m_lastMouse.x() > area.right())
        m_dragScroll.start(kDragScrollMs, this);
    else
        m_dragScroll.stop();
}

void EntryLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A click on the selection that dragged nothing puts the caret there.
        if (m_dragPending)
            moveCaret(positionAt(event->position().toPoint()), false);
        m_dragPending = false;
        m_selecting = false;
        m_dragScroll.stop();
        // Shared once at the release, so that the system's selection does not follow each step of
        // the mouse.
        m_editor.shareSelection();
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // The middle button puts the system's selection where it is pressed.
        const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (!selection.isEmpty()) {
            const qsizetype at = positionAt(event->position().toPoint());
            // An empty range at the pressed place inserts there and spares what is selected
            // elsewhere in the line.
            tell(m_editor.replace(at, at, selection));
        }
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void EntryLine::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    qsizetype start = 0;
    qsizetype end = 0;
    m_text.wordAround(positionAt(event->position().toPoint()), &start, &end);
    setSelection(int(start), int(end - start));
    m_selecting = false;
    // Qt has no event for a third click, so the place and time are kept for mousePressEvent to
    // recognise one.
    m_doubleClickAt = event->position().toPoint();
    m_doubleClicked.start();
    event->accept();
}

QMenu *EntryLine::createContextMenu()
{
    // The texts a line edit's menu has, so the toolkit's translations apply.
    auto *menu = new QMenu(this);
    const auto add = [this, menu](const char *name, const char *text, QKeySequence::StandardKey key, bool enabled,
                                  const std::function<void()> &run) {
        QString caption = QCoreApplication::translate("QLineEdit", text);
        const QKeySequence shortcut(key);
        // Text after a tab is shown in the menu's shortcut column without setting up a shortcut,
        // which would compete with the keys the box handles itself.
        if (!shortcut.isEmpty())
            caption += u'\t' + shortcut.toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, run);
    };
    const bool selection = hasSelectedText();
    // Whether there is text, without fetching what may be megabytes of it.
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    // The clipboard may give no data object at all, so the pointer is tested first.
    const bool clipboardHasText = clip && clip->hasText();
    add("edit-undo", "&Undo", QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add("edit-redo", "&Redo", QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, selection, [this] { cut(); });
    add("edit-copy", "&Copy", QKeySequence::Copy, selection, [this] { copy(); });
    add("edit-paste", "&Paste", QKeySequence::Paste, clipboardHasText, [this] { paste(); });
    // UnknownKey gives an empty sequence, so this entry shows no shortcut.
    add("edit-delete", "Delete", QKeySequence::UnknownKey, selection, [this] { tell(m_editor.removeSelection()); });
    menu->addSeparator();
    // Offered only while it would change something: there is text, and not all of it is selected.
    add("select-all", "Select All", QKeySequence::SelectAll,
        !m_text.text().isEmpty() && selectionLength() != m_text.size(), [this] { selectAll(); });
    return menu;
}

void EntryLine::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup returns at once, so the menu has to live on after this method. Deleting it on close
    // keeps used menus from piling up as children of the line.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void EntryLine::dragEnterEvent(QDragEnterEvent *event)
{
    // Without being accepted here, a drag brings no move or drop events to the box.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void EntryLine::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // While this is 0 or more, paintEvent draws a second caret where the text would land; -1 hides
    // it.
    m_dropPosition = positionAt(event->position().toPoint());
    event->acceptProposedAction();
    update();
}

void EntryLine::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropPosition = -1;
    update();
}

void EntryLine::dropEvent(QDropEvent *event)
{
    const int at = positionAt(event->position().toPoint());
    m_dropPosition = -1;
    update();
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QString dropped = event->mimeData()->text();
    if (event->source() == this && event->dropAction() == Qt::MoveAction) {
        tell(m_editor.moveSelection(at));
        // The move is complete here. dragSelectionAway, still waiting in exec, finds this line as
        // the target and removes nothing more.
        event->accept();
        return;
    }
    // A copy dragged within the line comes this way too and is inserted like text from outside.
    if (!tell(m_editor.replace(at, at, dropped))) {
        // Told that the drop failed, the source of a move has no reason to delete its text.
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Typing can go on where the text landed. The mouse reason keeps focusInEvent from selecting
    // everything.
    setFocus(Qt::MouseFocusReason);
}

// ---- Focus, the caret's blinking ----

void EntryLine::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Arriving by keyboard selects the text so that typing replaces it, unless a selection was
    // kept. A mouse press sets its own caret, so it is left out.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        && !hasSelectedText())
        selectAll();
    restartBlinking();
    update();
}

void EntryLine::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // The selection survives a switch to another window and the opening of a popup; the box's own
    // menu needs it for Cut and Copy.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    m_blink.stop();
    m_caretShown = false;
    m_text.closeUndoStep();
    update();
}

// The caret blinks at the desktop's flash time (none when it is 0) while
// the box has the keyboard focus, and rests, shown, once the user has done
// nothing in the box for the blink timeout: a caret that blinks for ever
// wakes the program for ever. Without the focus, as in a window that is not
// active, no caret is drawn, as in a line edit, and no timer runs.
void EntryLine::setBlinkTimeoutMs(int milliseconds) { g_blinkTimeoutMs = milliseconds; }

void EntryLine::restartBlinking()
{
    m_sinceInput.start();
    m_caretShown = true;
    blinkIfDue();
}

void EntryLine::followFlashTime()
{
    // The time since the last input is not restarted, because a changed desktop setting is nothing
    // the user did in the box: a caret that has come to rest stays at rest.
    m_caretShown = true;
    blinkIfDue();
    update();
}

void EntryLine::blinkIfDue()
{
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one turn shown and one hidden, so a flash time of 1000 ms makes the
    // timer tick every 500.
    if (hasFocus() && flashTime > 0 && !m_sinceInput.hasExpired(g_blinkTimeoutMs))
        m_blink.start(flashTime / 2, this);
    else
        m_blink.stop();
}

void EntryLine::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        // The caret rests, shown, from its last turn shown before the blink
        // timeout rather than at the first tick after it, so that nothing of
        // the box wakes once the user has been idle for the timeout.
        const int halfPeriod = QGuiApplication::styleHints()->cursorFlashTime() / 2;
        // A tick that comes late, after the timeout, shows the caret whatever it was, so it cannot
        // come to rest hidden.
        const bool shown = !m_caretShown || m_sinceInput.hasExpired(g_blinkTimeoutMs);
        // With ticks every 500 ms and a timeout of 4400, the turn shown at 4000 is the last: 4000
        // + 500 passes the timeout, so the timer stops there.
        if (shown && m_sinceInput.elapsed() + halfPeriod >= g_blinkTimeoutMs)
            m_blink.stop();
        if (shown != m_caretShown) {
            m_caretShown = shown;
            update();
        }
    } else if (event->timerId() == m_dragScroll.timerId()) {
        // On past the edge the mouse is beyond, one character a time.
        const bool towardsEnd = (m_lastMouse.x() > textRect().right()) != m_text.readsFromRight();
        const qsizetype cursor = m_text.cursor();
        moveCaret(towardsEnd ? m_text.nextCharacter(cursor) : m_text.previousCharacter(cursor), true);
    } else {
        QWidget::timerEvent(event);
    }
}

// ---- Where the text is drawn ----

void EntryLine::initFrameOption(QStyleOptionFrame *option) const
{
    option->initFrom(this);
    option->rect = rect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

QRect EntryLine::textRect() const
{
    // The slice's x positions count from this rectangle's left edge, so callers add or subtract it
    // when they go between the slice and the widget.
    QStyleOptionFrame option;
    initFrameOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
}

int EntryLine::textTop() const
{
    const QRect area = textRect();
    // Adding 1 before halving puts an odd spare pixel above the text: an area 20 high with a font
    // 15 high leaves 3 above and 2 below.
    return area.y() + (area.height() - fontMetrics().height() + 1) / 2;
}

const EntrySlice &EntryLine::slice() const
{
    // The layout is brought up to date when it is asked for, with the font and width of that
    // moment. Measuring and drawing must therefore go through this method and not read m_slice
    // directly.
    m_slice.update(font(), textRect().width());
    return m_slice;
}

int EntryLine::caretX() const { return qRound(slice().caretX()); }

int EntryLine::positionAt(const QPoint &point) const { return int(slice().positionAt(point.x() - textRect().left())); }

QRect EntryLine::characterRect(int position) const
{
    const EntrySlice &shown = slice();
    if (!shown.holds(position) || position >= m_text.size())
        return QRect();
    // In text that runs from the right the next character has the smaller x, so the edges are put
    // in order: from 40 to 32 gives a left edge of 32 and a width of 8. The width is at least 1,
    // so a character without width still has a place.
    const qreal from = shown.xOf(position);
    const qreal to = shown.xOf(m_text.nextCharacter(position));
    const QRect area = textRect();
    const QRect character(area.left() + qRound(std::min(from, to)), textTop(), std::max(1, qRound(std::abs(to - from))),
                          fontMetrics().height());
    // A character partly in view keeps its full rectangle, and one wholly outside has none.
    return character.intersects(area) ? character : QRect();
}

// ---- Drawing ----

void EntryLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    initFrameOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const EntrySlice &shown = slice();
    const QRect area = textRect();
    // Characters cut by the edge of the view must not be drawn over the frame.
    painter.setClipRect(area);
    const QPointF origin(area.left(), textTop());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    painter.setPen(palette().color(QPalette::Text));
    shown.draw(&painter, origin, selected, area);
    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    if (hasFocus() && m_caretShown && shown.isCaretShown())
        shown.drawCaret(&painter, origin, caretWidth);
    // Drawn whether or not the box has the focus, which during a drag may still be elsewhere, and
    // without blinking.
    if (m_dropPosition >= 0)
        shown.drawCaretAt(&painter, origin, m_dropPosition, caretWidth);
}

// ---- Size ----

QSize EntryLine::sizeHint() const
{
    // A style sheet may set another font, and it has to be applied before the font is measured.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    return frameSizeFor(QSize(metrics.horizontalAdvance(u'x') * 17, std::max(metrics.height(), 14)));
}

QSize EntryLine::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    // Just wide enough for the font's widest character.
    return frameSizeFor(QSize(metrics.maxWidth(), metrics.height()));
}

QSize EntryLine::frameSizeFor(const QSize &text) const
{
    QStyleOptionFrame option;
    initFrameOption(&option);
    // The reverse of the margins in textRect, counted on both sides: text of 100 by 16 becomes 104
    // by 18, and the style then adds its frame.
    const QSize withMargins = text + QSize(2 * kHorizontalMargin, 2 * kVerticalMargin);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, withMargins, this);
}
