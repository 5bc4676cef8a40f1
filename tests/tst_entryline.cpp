/*
 * Drives an EntryLine with key, mouse, input method, drop and accessibility events, then checks
 * its text, caret, signals, undo steps, drawn pixels and timers. Most tests build a BoxWindow,
 * show it until the box has the focus, run an edit (often an Action stored in a data row) and
 * compare the result with what the row expects. The helpers above the test class turn text
 * positions into points, send events, read back images and timers, and record what accessibility
 * is told. The clipboard, the caret flash time and the blink timeout are shared by the whole
 * process, so cleanup() resets them after each row. The timer checks need the Unix event
 * dispatcher, which initMain() must choose before the application exists.
 */
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The platform's own switch for accessibility events: without a screen
// reader on the bus nothing turns them on, and the box sends none.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
// The list of every timer of the thread, which the plain Unix event
// dispatcher keeps.
#include <private/qeventdispatcher_unix_p.h>

#include <functional>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "support/ChatTesting.h"
#include "support/EditingKeyRows.h"

using namespace Qt::StringLiterals;

namespace {

// Rows are written relative to this bound, so they follow it when it changes. Some long-line rows
// use fixed offsets up to 700006, so the bound has to stay above those.
constexpr int kMax = EntryLine::MaxLength;

// A caret that blinks fast, so that a blink is soon seen, and a short idle
// time after which it stops.
constexpr int kFlashMs = 200;
// One and a half flash cycles of kFlashMs, so the caret goes to rest soon after the timeout is
// set. Tests set this value only once they have seen the caret blink, or when they wait for rest
// alone.
constexpr int kShortBlinkTimeoutMs = 300;

// The box in a window of its own with a button, shown, active and focused,
// as the box sits in the program's window.
struct BoxWindow
{
    // Declared first because the initialisers below take its address as the parent. The box and
    // the button are its children and are deleted with it, so nothing here deletes them.
    QWidget window;
    EntryLine *box = new EntryLine(&window);
    QPushButton *button = new QPushButton(u"&Go"_s, &window);

    // Sets the text before the window shows. Tests rely on setText leaving the caret at the end of
    // it: "text" starts with the caret at 4.
    explicit BoxWindow(const QString &text = QString())
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(button);
        // The narrow, fixed width makes a long line scroll, so the tests can tell characters in
        // view from those out of view. It also keeps points worked out from the box independent of
        // the window's size.
        box->setFixedWidth(300);
        box->setText(text);
    }

    // Returns false instead of checking by itself, because a failed QVERIFY in a helper would
    // leave only the helper and the test would run on. The window has to be active before the
    // focus is asked for, since hasFocus() holds only in the active window.
    bool show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        box->setFocus();
        return QTest::qWaitFor([this] { return box->hasFocus(); });
    }

    // A point of the box in the window, where the window system's events go.
    QPoint inWindow(const QPoint &boxPoint) const { return box->mapTo(&window, boxPoint); }
};

// The box's point on the boundary before position: where a click puts the
// caret at position.
QPoint boundaryPoint(const EntryLine &box, int position)
{
    // For a position inside the text this is the left edge of the character there. At the end no
    // character follows, so it is one past the last one: for "hello" and 5,
    // characterRect(4).right() + 1, as QRect::right() is the last pixel still inside. This expects
    // text written left to right, and the character concerned to be in view.
    const int y = box.height() / 2;
    if (position < box.text().size())
        return {box.characterRect(position).left(), y};
    return {box.characterRect(position - 1).right() + 1, y};
}

// Selects from anchor to cursor, the caret at cursor; none when they meet.
void selectFromTo(EntryLine &box, int anchor, int cursor) { box.setSelection(anchor, cursor - anchor); }

// The box gives only the start and length of a selection, so the anchor is whichever end the caret
// is not at. With start 1 and length 3, a caret at 1 means the anchor is 4, and a caret at 4 means
// it is 1. Without a selection both meet at the caret.
int anchorOf(const EntryLine &box)
{
    if (!box.hasSelectedText())
        return box.cursorPosition();
    return box.cursorPosition() == box.selectionStart() ? box.selectionStart() + box.selectionLength()
                                                        : box.selectionStart();
}

// Cuts off the key shown after the tab and then the mnemonic mark, so that an entry such as
// "Cu&t\tCtrl+X" is found as "Cut".
QString caption(const QAction *action)
{
    QString text = action->text().section(u'\t', 0, 0);
    return text.remove(u'&');
}

// The menu the box popped up, among the application's windows.
QMenu *shownMenu()
{
    // A popup menu is a window of its own, so it is listed among the top-level widgets. Hidden
    // menus are passed over, and nullptr says that none is open yet.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *menu = qobject_cast<QMenu *>(window); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Right-clicks the box as the window system delivers it, and gives the menu
// that shows.
QMenu *openContextMenu(BoxWindow &shown)
{
    // Sent to the window and not to the box, so that the click takes the same path to the box as a
    // user's. The point is mapped first, because the window counts from its own corner.
    QTest::mouseClick(shown.window.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      shown.inWindow(shown.box->rect().center()));
    QMenu *menu = nullptr;
    // The lambda keeps the menu found by the last look, so the pointer is set exactly when the
    // wait succeeds. After 10 s without a menu the caller gets nullptr, which the tests check
    // before they use it.
    return QTest::qWaitFor([&menu] { return (menu = shownMenu()) != nullptr; }, 10000) ? menu : nullptr;
}

// The caption has to match in full and in English, so the rows depend on the menu being
// untranslated. nullptr means there is no such entry, which is different from an entry that is
// there but disabled.
QAction *menuAction(QMenu *menu, const QString &text)
{
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (caption(action) == text)
            return action;
    }
    return nullptr;
}

void closeMenu(QMenu *menu)
{
    // The menu may delete itself on closing. The guarded pointer turns null then and ends the
    // wait, where a plain pointer would be read after the menu was gone.
    QPointer<QMenu> watched(menu);
    menu->close();
    if (!QTest::qWaitFor([&watched] { return !watched || !watched->isVisible(); }))
        qWarning("The menu stayed open");
}

// Whether anything but the background is drawn in rect of the box: the
// character there shows.
bool inked(EntryLine &box, const QRect &rect)
{
    // Grabs the box as it would be painted now and compares with the palette's base colour. One
    // pixel of another colour inside the rectangle is enough, so a caret, a glyph or a selection's
    // background all count as ink.
    const QImage image = box.grab().toImage();
    const QColor background = box.palette().color(QPalette::Base);
    const qreal ratio = image.devicePixelRatio();
    // The rectangle is in widget units and the image in device pixels. With a ratio of 2, a 3 by
    // 12 rectangle at (10, 4) becomes 6 by 24 at (20, 8). The cut with the image's own rectangle
    // keeps pixelColor() in range; if nothing is left the loops do not run and the answer is
    // false.
    const QRect pixels =
        QRect((QPointF(rect.topLeft()) * ratio).toPoint(), (QSizeF(rect.size()) * ratio).toSize()) & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (image.pixelColor(x, y) != background)
                return true;
        }
    }
    return false;
}

// Whether the caret is drawn where it stands, in a box without text (a
// character beside it would show there too).
bool caretDrawn(EntryLine &box) { return inked(box, box.inputMethodQuery(Qt::ImCursorRectangle).toRect()); }

// Asks only for timers that wake this very object. A QTimer owned by it is registered under the
// QTimer itself and would not show here; threadTimers() sees those too.
bool hasTimer(QObject &object) { return !QAbstractEventDispatcher::instance()->registeredTimers(&object).isEmpty(); }

// The caret is seen hidden, then shown again.
bool blinks(EntryLine &box)
{
    // Waits for the hidden phase first. A caret at rest is drawn too, so seeing it drawn proves
    // nothing until it has been seen gone.
    return QTest::qWaitFor([&box] { return !caretDrawn(box); }) && QTest::qWaitFor([&box] { return caretDrawn(box); });
}

// The caret is drawn and no timer of the box is left to hide it.
bool rests(EntryLine &box)
{
    // Both conditions are read in one look. A drawn caret with a timer left could vanish a moment
    // later, and a box without a timer could have stopped in the hidden phase.
    return QTest::qWaitFor([&box] { return caretDrawn(box) && !hasTimer(box); });
}

// Every timer of this thread, as the object it wakes and how often; the
// event dispatcher's own list (initMain chooses the dispatcher that keeps
// one). Left out: the toolkit's pixmap cache, which lets go of its old
// pixmaps every 30 s until it holds none, and then stops.
QStringList threadTimers()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Returns one entry that says why, not an empty list. The caller takes empty to mean that no
    // timer runs, so another dispatcher makes that check fail with a readable message.
    if (!dispatcher->inherits("QEventDispatcherUNIX"))
        return {u"(no list of timers: not the Unix event dispatcher)"_s};
    // The cast holds only because the class was checked just above. It reaches into Qt's private
    // data, so a change of Qt version may require this function to change as well.
    const auto *unixDispatcher = static_cast<const QEventDispatcherUNIXPrivate *>(QObjectPrivate::get(dispatcher));
    QStringList timers;
    for (const QTimerInfo *timer : unixDispatcher->timerList) {
        const QObject *woken = timer->obj;
        if (woken->inherits("QPMCache"))
            continue;
        // The list keeps the interval of a very coarse timer in seconds.
        const qint64 ms = timer->timerType == Qt::VeryCoarseTimer ? timer->interval * 1000 : timer->interval;
        // Gives entries such as "QTimer refresh every 250 ms". They end up in the failure message,
        // where class, name and interval help to find whose timer is still running.
        timers
            << u"%1 %2 every %3 ms"_s.arg(QLatin1String(woken->metaObject()->className()), woken->objectName()).arg(ms);
    }
    return timers;
}

// A line of count characters made of pattern, ending with the pattern's
// first character, a letter that shows.
QString longLine(const QString &pattern, int count)
{
    // The division rounds down, so one more repetition makes sure there is enough to cut from. For
    // "abc de " and 10 that is 2 repetitions, 14 characters, cut to "abc de ab" and closed with
    // "a": ten in all. The pattern must not be empty, since its size is the divisor.
    QString line = pattern.repeated(count / pattern.size() + 1);
    line.truncate(count - 1);
    return line + pattern.at(0);
}

// Types text as a key with that text, the way a keyboard layout of any
// script delivers it.
void typeText(QWidget *box, const QString &text)
{
    // The whole text travels in a single key press, so two characters here are one edit that is
    // taken or refused together. QTest::keyClicks would send one press for each character.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
}

// The replacement start counts from the caret, not from the start of the line. With the caret at 5
// in "hello world", -5 and 5 cover "hello". The event is handled before sendEvent returns, so the
// caller can check the box at once.
void sendCommit(EntryLine &box, const QString &commit, int replacementStart = 0, int replacementLength = 0)
{
    QInputMethodEvent event;
    event.setCommitString(commit, replacementStart, replacementLength);
    QCoreApplication::sendEvent(&box, &event);
}

void sendPreedit(EntryLine &box, const QString &preedit)
{
    // The cursor attribute stands at the end of the preedit, and its length of 1 makes that cursor
    // visible. With an empty preedit the event changes no text and serves as plain input from an
    // input method.
    QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()}});
    QCoreApplication::sendEvent(&box, &event);
}

// Drags text over the box and drops it at point, as a drag from another
// program arrives; gives whether the drop was taken.
bool dropText(EntryLine &box, const QString &text, const QPoint &point)
{
    // The data lives on the stack and the events only point to it. That works because sendEvent
    // handles each one before it returns, so the data outlives all three.
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &enter);
    // A target that refuses the enter event gets no drop afterwards, so the helper stops here as a
    // real drag would and reports the text as not taken.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &drop);
    return drop.isAccepted();
}

// Drags with the left button from one point of the box to another, as the
// user does, through the window system. Once the mouse has moved far enough
// the drag runs an event loop of its own, so the rest of the way is driven
// from there; a drag still running long after the button went up is
// cancelled, so that the test fails rather than hangs.
void dragWithMouse(BoxWindow &shown, const QPoint &from, const QPoint &to)
{
    QWindow *window = shown.window.windowHandle();
    const QPoint end = shown.inWindow(to);
    // The timer has to be running before the mouse is pressed, for the drag takes over inside the
    // last mouseMove of this function. From then on only the timer's ticks, which the drag's own
    // loop still delivers, can move and release the mouse. The timer dies with this function, so
    // it drives nothing after the return.
    QTimer driver;
    bool released = false;
    QDeadlineTimer deadline(30000);
    QObject::connect(&driver, &QTimer::timeout, window, [&] {
        // A drag object is made with its source as parent, so finding one under the box means that
        // the drag has begun. Ticks before that do nothing, or the button would go up before there
        // was anything to drop.
        if (!shown.box->findChild<QDrag *>())
            return;
        // The release is sent once only. Later ticks find the flag set and just watch the
        // deadline, which has been counting since before the press.
        if (!released) {
            QTest::mouseMove(window, end);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
            released = true;
        } else if (deadline.hasExpired()) {
            qWarning("The drag did not end; it is cancelled");
            QTest::keyClick(window, Qt::Key_Escape);
            driver.stop();
        }
    });
    driver.start(10);
    const QPoint start = shown.inWindow(from);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    // One step beyond the distance at which a press turns into a drag: with a distance of 10 the
    // pointer moves 11 pixels to the right. The rest of the way to the end point is left to the
    // timer above.
    QTest::mouseMove(window, start + QPoint(QApplication::startDragDistance() + 1, 0));
}

// The interface belongs to Qt's accessibility cache, so callers do not delete it. It works for a
// box that is not shown as well, which shouldGiveScreenReadersThePieceAtAnOffset uses.
QAccessibleTextInterface *textInterface(EntryLine &box)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&box);
    return face ? face->textInterface() : nullptr;
}

QAccessibleEditableTextInterface *editableInterface(EntryLine &box)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&box);
    return face ? face->editableTextInterface() : nullptr;
}

// A change as a screen reader is told it: at position, removed went and
// inserted came.
struct Told
{
    // Counted in UTF-16 units, as QString counts, and in the text as it stands when this change is
    // made. After an earlier change in the same list, the later one therefore counts in the text
    // already changed. An empty removed is a pure insertion, an empty inserted a pure removal.
    int position = 0;
    QString removed;
    QString inserted;

    bool operator==(const Told &other) const
    {
        return position == other.position && removed == other.removed && inserted == other.inserted;
    }
};

// QCOMPARE finds this overload through the type's namespace and prints both sides with it when
// they differ, for example: at 2 "" -> "x". The test library frees the returned string.
char *toString(const Told &told)
{
    return QTest::toString(u"at %1 \"%2\" -> \"%3\""_s.arg(told.position).arg(told.removed, told.inserted));
}

// What the box tells the accessibility tree, seen through an update
// handler of the test's own; the handler before it comes back after.
class AccessibilityRecorder
{
public:
    explicit AccessibilityRecorder(QObject *watched)
    {
        // The handler is a plain function without a context, so it reaches the recorder through
        // this static pointer, set before any event can come. Only one recorder can therefore be
        // alive at a time. Events are not passed on to the previous handler while it is.
        s_recorder = this;
        m_watched = watched;
        m_previous = QAccessible::installUpdateHandler(&AccessibilityRecorder::handle);
    }

    ~AccessibilityRecorder()
    {
        // The old handler goes back in first, and the pointer is cleared after it, so no event can
        // reach a recorder that is being destroyed.
        QAccessible::installUpdateHandler(m_previous);
        s_recorder = nullptr;
    }

    // Text changes; a removal followed by an insertion at the same place is
    // one replacement, however it was told.
    QList<Told> changes;
    // The caret position every text, caret or selection event told.
    QList<int> carets;
    // Start and end of each selection told, with the end not included. Equal ends mean that the
    // selection is gone.
    QList<std::pair<int, int>> selections;
    int valueChanges = 0;

    // Lets a test look at one step at a time: what an earlier step told can no longer satisfy the
    // check of a later one.
    void clear()
    {
        changes.clear();
        carets.clear();
        selections.clear();
        valueChanges = 0;
    }

private:
    static void handle(QAccessibleEvent *event)
    {
        // The handler sees the events of the whole program, the button and the window among them.
        // Only those of the watched object count.
        if (s_recorder && event->object() == s_recorder->m_watched)
            s_recorder->take(event);
    }

    void take(QAccessibleEvent *event)
    {
        switch (event->type()) {
        case QAccessible::TextInserted: {
            auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
            // A removal still waiting for its insertion is completed here. {1, "bc", ""} followed
            // by "XY" inserted at 1 becomes {1, "bc", "XY"}, the same as one TextUpdated event
            // gives. An insertion elsewhere stays apart, as in a dragged move, and so does one
            // after an entry that already has inserted text, as in typing "x" and then "y".
            if (!changes.isEmpty() && changes.last().inserted.isEmpty()
                && changes.last().position == inserted->changePosition())
                changes.last().inserted = inserted->textInserted();
            else
                changes << Told{inserted->changePosition(), QString(), inserted->textInserted()};
            carets << inserted->cursorPosition();
            break;
        }
        case QAccessible::TextRemoved: {
            auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
            changes << Told{removed->changePosition(), removed->textRemoved(), QString()};
            carets << removed->cursorPosition();
            break;
        }
        case QAccessible::TextUpdated: {
            auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
            changes << Told{updated->changePosition(), updated->textRemoved(), updated->textInserted()};
            carets << updated->cursorPosition();
            break;
        }
        case QAccessible::TextCaretMoved:
            carets << static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
            break;
        case QAccessible::TextSelectionChanged: {
            // The event's type tells its class, which is what makes these casts valid. A selection
            // event carries the caret too, so it adds to both lists.
            auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
            selections << std::pair{selection->selectionStart(), selection->selectionEnd()};
            carets << selection->cursorPosition();
            break;
        }
        case QAccessible::ValueChanged: ++valueChanges; break;
        default: break;
        }
    }

    static inline AccessibilityRecorder *s_recorder = nullptr;
    QObject *m_watched = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
};

// The ways text comes into the box.
enum Way {
    // Each of these needs an entry in the table of shouldRefuseWholeWhatWouldPassTheBound_data and
    // a case in the switch of its test. The switch has no default, so a compiler that warns about
    // missing cases can point out a new way left unhandled.
    TypedKey,
    PasteKey,
    MenuPaste,
    Drop,
    InputMethodCommit,
    AccessibleInsert,
    AccessibleReplace,
    AccessibleValue,
    SetText,
    ProgramInsert,
};

using Action = std::function<void(BoxWindow &)>;

// A key clicked in the box.
Action key(Qt::Key code, Qt::KeyboardModifiers modifiers = {})
{
    // The key and its modifiers are copied into the lambda. The row is built long before the
    // action runs, so references to the arguments would be dead by then.
    return [=](BoxWindow &shown) { QTest::keyClick(shown.box, code, modifiers); };
}

} // namespace

// Test columns hold their values as QVariant, which needs these types to be declared. The macro
// specialises a template of Qt's, so it stands outside the unnamed namespace although it names
// types from inside it.
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Told)
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

// The entry line as the user meets it, offscreen: real keys, mouse clicks
// through the window, the real clipboard, input method events, drops and
// the accessibility tree. Every way in keeps to the bound; the far end of a
// line of a million characters shows; screen readers are told every change.
class EntryLineTest : public QObject
{
    Q_OBJECT

public:
    // The plain Unix event dispatcher, which lists the thread's timers.
    static void initMain() { qputenv("QT_NO_GLIB", "1"); }

private slots:
    void initTestCase()
    {
        // A caret that does not blink draws the same at every look.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        // This is the platform's own object, reached through Qt's private headers. A platform may
        // have none, hence the check before it is used.
        QPlatformAccessibility *accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(accessibility);
        accessibility->setActive(true);
        // Checked before any test runs. With accessibility off no event would reach a recorder,
        // and rows that expect nothing to be told, such as the refused paste, would pass without
        // having tested anything.
        QVERIFY(QAccessible::isActive());
    }

    // Runs after each test function and each data row, also after a failed one. A test may
    // therefore change the flash time or the blink timeout and leave without putting it back.
    void cleanup()
    {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        EntryLine::setBlinkTimeoutMs(EntryLine::DefaultBlinkTimeoutMs);
    }

    // Every editing key does its edit in the box, though the window has a
    // shortcut on the same key.
    void shouldEditByItsKeysBeforeTheWindowsShortcuts_data() { addEditingKeyRows(); }

    // Puts a rival shortcut on each key the row uses, presses the keys in the box, and checks
    // text, caret and anchor as well as that no rival fired. Without the last check, a shortcut
    // that fired in addition to a correct edit would go unseen.
    void shouldEditByItsKeysBeforeTheWindowsShortcuts()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QString, after);
        QFETCH(int, afterCursor);
        QFETCH(int, afterAnchor);

        BoxWindow shown(text);
        QList<QKeyCombination> shortcutKeys;
        int stolen = 0;
        for (const QKeyCombination key : std::as_const(keys)) {
            // A row may press the same key more than once. Two shortcuts on one key would be
            // ambiguous, so each distinct key gets just one.
            if (shortcutKeys.contains(key))
                continue;
            shortcutKeys << key;
            auto *shortcut = new QShortcut(QKeySequence(key), &shown.window);
            connect(shortcut, &QShortcut::activated, this, [&stolen] { ++stolen; });
            // Counted as well, because a key that matches several shortcuts raises this signal
            // instead of activated, and it would be lost to the box all the same.
            connect(shortcut, &QShortcut::activatedAmbiguously, this, [&stolen] { ++stolen; });
        }
        QVERIFY(shown.show());
        selectFromTo(*shown.box, anchor, cursor);
        // Makes sure that the row really starts where it says. A start that the box moved
        // elsewhere fails here, not later as a puzzling result of the keys.
        QCOMPARE(shown.box->cursorPosition(), cursor);

        for (const QKeyCombination key : std::as_const(keys))
            QTest::keyClick(shown.box, key.key(), key.keyboardModifiers());
        QCOMPARE(shown.box->text(), after);
        QCOMPARE(shown.box->cursorPosition(), afterCursor);
        QCOMPARE(anchorOf(*shown.box), afterAnchor);
        QCOMPARE(stolen, 0);
    }

    // Keys that are no edit of the box's reach the window while the box has
    // the focus: a button's mnemonic, a shortcut of the window's own.
    void shouldLeaveOtherKeysToTheWindow_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        // True where the button itself answers the key through its "&Go" label. No shortcut is
        // added for such a row, since a second owner of Alt+G would make the key ambiguous.
        QTest::addColumn<bool>("mnemonic");

        QTest::newRow("Alt+G, the button's mnemonic") << QKeyCombination(Qt::AltModifier, Qt::Key_G) << true;
        QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << false;
        QTest::newRow("F5") << QKeyCombination(Qt::Key_F5) << false;
        // Left alone moves the caret in the box, but with Alt it must pass through, and the caret
        // must stay where it was.
        QTest::newRow("Alt+Left") << QKeyCombination(Qt::AltModifier, Qt::Key_Left) << false;
    }

    void shouldLeaveOtherKeysToTheWindow()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(bool, mnemonic);

        BoxWindow shown(u"text"_s);
        int reached = 0;
        if (mnemonic) {
            connect(shown.button, &QPushButton::clicked, this, [&reached] { ++reached; });
        } else {
            auto *shortcut = new QShortcut(QKeySequence(key), &shown.window);
            connect(shortcut, &QShortcut::activated, this, [&reached] { ++reached; });
        }
        QVERIFY(shown.show());
        QTest::keyClick(shown.box, key.key(), key.keyboardModifiers());
        // Waits because a button may report the click of its mnemonic only after the event loop
        // has run for a while. The count must be exactly 1.
        QTRY_COMPARE_WITH_TIMEOUT(reached, 1, 10000);
        QCOMPARE(shown.box->text(), u"text"_s);
        QCOMPARE(shown.box->cursorPosition(), 4);
    }

    // Each row starts with "x" and the caret behind it, so after is "x" with the key's effect:
    // Return leaves it alone, Backspace empties it. The code is the character's own number, such
    // as 97 for "a" and 0xE9 for the accented letter. The keypad's Enter has no text in its event
    // and still has to give 13, so the text alone cannot decide.
    void shouldTellTypedCharacterBeforeTheBoxTakesIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("code"); // -1: no KeyPress
        QTest::addColumn<QString>("after");

        QTest::newRow("letter") << int(Qt::Key_A) << "a" << Qt::KeyboardModifiers() << 97 << "xa";
        QTest::newRow("capital") << int(Qt::Key_A) << "A" << Qt::KeyboardModifiers(Qt::ShiftModifier) << 65 << "xA";
        QTest::newRow("accented") << int(Qt::Key_Eacute) << "\u00E9" << Qt::KeyboardModifiers() << 0xE9 << "x\u00E9";
        QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << Qt::KeyboardModifiers() << 13 << "x";
        QTest::newRow("Enter, no text") << int(Qt::Key_Enter) << "" << Qt::KeyboardModifiers(Qt::KeypadModifier) << 13
                                        << "x";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << Qt::KeyboardModifiers() << 8 << "";
        QTest::newRow("arrow") << int(Qt::Key_Left) << "" << Qt::KeyboardModifiers() << -1 << "x";
        // No 16-bit code holds it: taken, not told.
        QTest::newRow("beyond 16 bits") << int(Qt::Key_unknown) << "\U0001F600" << Qt::KeyboardModifiers() << -1
                                        << "x\U0001F600";
    }

    void shouldTellTypedCharacterBeforeTheBoxTakesIt()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, code);
        QFETCH(QString, after);

        // The box is a window by itself here. The key event is sent straight to it, so being
        // exposed is enough and no focus is waited for.
        EntryLine box;
        box.setText(QStringLiteral("x"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QList<int> codes;
        QString textAtKeyPress;
        // The slot runs inside the emission, so the text it reads is the text at the moment of
        // telling. For "a" that must still be "x", though it is "xa" once the key has been
        // handled. For Backspace it is also "x", and empty afterwards.
        connect(&box, &EntryLine::keyPress, this, [&](int characterCode) {
            codes << characterCode;
            textAtKeyPress = box.text();
        });
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key(key), text, modifiers);
        // The list must hold exactly one code or none, so neither a second signal for the press
        // nor one for the release goes unnoticed.
        QCOMPARE(codes, code < 0 ? QList<int>() : QList<int>{code});
        if (code >= 0)
            QCOMPARE(textAtKeyPress, QStringLiteral("x"));
        QCOMPARE(box.text(), after);
    }

    // Enter on a full line is still told, for it is what sends the line.
    void shouldTellEnterOnAFullLine()
    {
        BoxWindow shown(QString(kMax, u'a'));
        QVERIFY(shown.show());
        QSignalSpy codes(shown.box, &EntryLine::keyPress);
        // Watched because Return, if it were put in like other characters, would make kMax + 1 and
        // be refused. It inserts nothing, so there is nothing to refuse.
        QSignalSpy refused(shown.box, &EntryLine::textRefused);
        QTest::keyClick(shown.box, Qt::Key_Return);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.at(0).at(0).toInt(), 13);
        QCOMPARE(refused.size(), 0);
        QCOMPARE(shown.box->text().size(), kMax);
    }

    // The actions start from "hello!" with the caret at the end and one undo step, which the test
    // itself prepares. That is why Delete has nothing to delete and why Undo has something to take
    // back.
    void shouldTellEachEditOnce_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("changes");

        QTest::newRow("a typed letter") << key(Qt::Key_X) << 1;
        QTest::newRow("Backspace") << key(Qt::Key_Backspace) << 1;
        // Wrapped in Action by name because a data row stores the type it is given. A bare lambda
        // has a type of its own, which would not match the column.
        QTest::newRow("Backspace over a selection") << Action([](BoxWindow &shown) {
            shown.box->setSelection(1, 3);
            QTest::keyClick(shown.box, Qt::Key_Backspace);
        }) << 1;
        // Replacing takes something out and puts something in. The listener must hear of it once,
        // with the final text, and not also of the state in between.
        QTest::newRow("a paste over a selection") << Action([](BoxWindow &shown) {
            QGuiApplication::clipboard()->setText(u"XY"_s);
            shown.box->setSelection(1, 3);
            QTest::keyClick(shown.box, Qt::Key_V, Qt::ControlModifier);
        }) << 1;
        QTest::newRow("a cut") << Action([](BoxWindow &shown) {
            shown.box->selectAll();
            QTest::keyClick(shown.box, Qt::Key_X, Qt::ControlModifier);
        }) << 1;
        QTest::newRow("setText") << Action([](BoxWindow &shown) { shown.box->setText(u"other"_s); }) << 1;
        QTest::newRow("an input method's commit")
            << Action([](BoxWindow &shown) { sendCommit(*shown.box, u"\u4F60"_s); }) << 1;
        QTest::newRow("a screen reader's insert")
            << Action([](BoxWindow &shown) { editableInterface(*shown.box)->insertText(1, u"Q"_s); }) << 1;
        QTest::newRow("a drop") << Action([](BoxWindow &shown) {
            dropText(*shown.box, u"dropped"_s, boundaryPoint(*shown.box, 2));
        }) << 1;
        QTest::newRow("an undo") << key(Qt::Key_Z, Qt::ControlModifier) << 1;
        QTest::newRow("Left") << key(Qt::Key_Left) << 0;
        QTest::newRow("Ctrl+A") << key(Qt::Key_A, Qt::ControlModifier) << 0;
        QTest::newRow("a copy") << Action([](BoxWindow &shown) {
            shown.box->selectAll();
            QTest::keyClick(shown.box, Qt::Key_C, Qt::ControlModifier);
        }) << 0;
        QTest::newRow("Delete at the end") << key(Qt::Key_Delete) << 0;
        QTest::newRow("a preedit") << Action([](BoxWindow &shown) { sendPreedit(*shown.box, u"ni"_s); }) << 0;
        // The clipboard holds kMax characters and the box already has six, so the paste would pass
        // the bound.
        QTest::newRow("a refused paste") << Action([](BoxWindow &shown) {
            QGuiApplication::clipboard()->setText(QString(kMax, u'b'));
            QTest::keyClick(shown.box, Qt::Key_V, Qt::ControlModifier);
        }) << 0;
    }

    void shouldTellEachEditOnce()
    {
        QFETCH(Action, action);
        QFETCH(int, changes);

        BoxWindow shown(u"hello"_s);
        QVERIFY(shown.show());
        // Something to undo, told before the spy looks.
        QTest::keyClick(shown.box, Qt::Key_Exclam, Qt::ShiftModifier);
        // Made after the exclamation mark was typed, so the counts are those of the action alone.
        QSignalSpy told(shown.box, &EntryLine::textChanged);
        const QString before = shown.box->text();
        action(shown);
        QCOMPARE(told.size(), changes);
        if (changes > 0) {
            // The last signal must carry the text the box now holds. A signal sent before the edit
            // was finished would carry something else.
            QCOMPARE(told.last().at(0).toString(), shown.box->text());
            QVERIFY(shown.box->text() != before);
        } else {
            QCOMPARE(shown.box->text(), before);
        }
    }

    void shouldForgetTheUndoStepsOnSetText()
    {
        BoxWindow shown(u"ab"_s);
        QVERIFY(shown.show());
        QTest::keyClicks(shown.box, u"cd"_s);
        // Shows that there was something to forget. Without this, the two checks after setText
        // would hold for a box that never kept any steps.
        QVERIFY(shown.box->isUndoAvailable());
        shown.box->setText(u"new"_s);
        QVERIFY(!shown.box->isUndoAvailable());
        QVERIFY(!shown.box->isRedoAvailable());
        // Presses the key as well as asking the box, so an Undo that still changed the text would
        // show. The caret must stay at 3, the end of "new".
        QTest::keyClick(shown.box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shown.box->text(), u"new"_s);
        QCOMPARE(shown.box->cursorPosition(), 3);
    }

    void shouldCopyCutAndPasteThroughTheClipboard()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        BoxWindow shown(u"hello world"_s);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;

        // A marker text, so that a copy with nothing selected can be seen to leave the clipboard
        // alone and not empty it.
        clipboard->setText(u"before"_s);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), u"before"_s); // nothing selected, nothing copied

        box.setSelection(6, 5);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), u"world"_s);
        QCOMPARE(box.text(), u"hello world"_s);

        // Cuts the selection that the copy left standing, so this also shows that copying does not
        // deselect. "hello world" loses positions 6 to 11 and the caret stays at 6.
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), u"world"_s);
        QCOMPARE(box.text(), u"hello "_s);
        QCOMPARE(box.cursorPosition(), 6);

        clipboard->setText(u"there"_s);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), u"hello there"_s);
        QCOMPARE(box.cursorPosition(), 11);

        // "hello" is selected in "hello there" and the clipboard still holds "there", so the
        // result is "there there" with the caret at 5. The next paste goes in at that caret.
        box.setSelection(0, 5);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), u"there there"_s);
        QCOMPARE(box.cursorPosition(), 5);
        QVERIFY(!box.hasSelectedText());

        // A pasted line end and other controls are taken as they are.
        clipboard->setText(u"a\r\nb\tc"_s);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), u"therea\r\nb\tc there"_s);

        // The whole of a full line goes to the clipboard.
        const QString full = longLine(u"0123456789"_s, kMax);
        box.setText(full);
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), full);
    }

    void shouldRunTheContextMenusActions_data()
    {
        QTest::addColumn<QList<QKeyCombination>>("before"); // keys before the menu opens
        // A start of -1 means that the test does not touch the caret or the selection after the
        // keys. The Undo and Redo rows use it, as they depend only on the steps the keys made.
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("clipboardAfter");

        using K = QList<QKeyCombination>;
        QTest::newRow("Cut") << K{} << 0 << 5 << u"clip"_s << u"Cut"_s << true << u" world"_s << u"hello"_s;
        QTest::newRow("Copy") << K{} << 0 << 5 << u"clip"_s << u"Copy"_s << true << u"hello world"_s << u"hello"_s;
        QTest::newRow("Paste over a selection")
            << K{} << 0 << 5 << u"XY"_s << u"Paste"_s << true << u"XY world"_s << u"XY"_s;
        QTest::newRow("Paste at the caret")
            << K{} << 5 << 0 << u"XY"_s << u"Paste"_s << true << u"helloXY world"_s << u"XY"_s;
        QTest::newRow("Delete") << K{} << 0 << 6 << u"clip"_s << u"Delete"_s << true << u"world"_s << u"clip"_s;
        QTest::newRow("Undo") << K{Qt::Key_End, Qt::Key_Exclam} << -1 << 0 << u"clip"_s << u"Undo"_s << true
                              << u"hello world"_s << u"clip"_s;
        // The keys type "!" and take it back before the menu opens. Redo then has one step to
        // bring back, which gives "hello world!".
        QTest::newRow("Redo") << K{Qt::Key_End, Qt::Key_Exclam, QKeyCombination(Qt::ControlModifier, Qt::Key_Z)} << -1
                              << 0 << u"clip"_s << u"Redo"_s << true << u"hello world!"_s << u"clip"_s;
        QTest::newRow("Cut without a selection")
            << K{} << 3 << 0 << u"clip"_s << u"Cut"_s << false << u"hello world"_s << u"clip"_s;
        QTest::newRow("Copy without a selection")
            << K{} << 3 << 0 << u"clip"_s << u"Copy"_s << false << u"hello world"_s << u"clip"_s;
        QTest::newRow("Delete without a selection")
            << K{} << 3 << 0 << u"clip"_s << u"Delete"_s << false << u"hello world"_s << u"clip"_s;
        QTest::newRow("Paste with nothing on the clipboard")
            << K{} << 3 << 0 << QString() << u"Paste"_s << false << u"hello world"_s << QString();
        QTest::newRow("Undo with nothing to undo")
            << K{} << 3 << 0 << u"clip"_s << u"Undo"_s << false << u"hello world"_s << u"clip"_s;
        QTest::newRow("Redo with nothing to redo")
            << K{} << 3 << 0 << u"clip"_s << u"Redo"_s << false << u"hello world"_s << u"clip"_s;
    }

    // Prepares keys, selection and clipboard, opens the menu by a right click, and runs one entry.
    // A disabled entry is looked up too but not triggered, and the row then expects the text and
    // clipboard unchanged.
    void shouldRunTheContextMenusActions()
    {
        QFETCH(QList<QKeyCombination>, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, clipboard);
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        QFETCH(QString, after);
        QFETCH(QString, clipboardAfter);

        BoxWindow shown(u"hello world"_s);
        QVERIFY(shown.show());
        for (const QKeyCombination key : std::as_const(before))
            QTest::keyClick(shown.box, key.key(), key.keyboardModifiers());
        if (selectionStart >= 0)
            shown.box->setSelection(selectionStart, selectionLength);
        // The clipboard is cleared for an empty value, not set to an empty string, since that
        // would still put data of a text type on it and Paste might count it as something to
        // paste.
        if (clipboard.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(clipboard);

        // The right click lands in the middle of the box and must move neither caret nor
        // selection. "Paste at the caret" expects the text to go in at 5, wherever the click was.
        QMenu *menu = openContextMenu(shown);
        QVERIFY(menu);
        QAction *entry = menuAction(menu, action);
        QVERIFY2(entry, qPrintable(action));
        QCOMPARE(entry->isEnabled(), enabled);
        if (enabled)
            entry->trigger();
        // Triggering the action from code does not close the popup, so this does. A menu left open
        // could be found by the next call of shownMenu() and would keep the mouse to itself.
        closeMenu(menu);
        QCOMPARE(shown.box->text(), after);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    }

    void shouldSelectAllFromTheContextMenu()
    {
        BoxWindow shown(u"hello world"_s);
        QVERIFY(shown.show());
        // Puts the caret inside the line with nothing selected, so that the selection seen
        // afterwards can come only from the menu entry.
        shown.box->setCursorPosition(3);
        QMenu *menu = openContextMenu(shown);
        QVERIFY(menu);
        QAction *selectAll = menuAction(menu, u"Select All"_s);
        QVERIFY(selectAll);
        QVERIFY(selectAll->isEnabled());
        selectAll->trigger();
        closeMenu(menu);
        QCOMPARE(shown.box->selectedText(), u"hello world"_s);
        QCOMPARE(shown.box->text(), u"hello world"_s);
    }

    // Every way text comes in keeps to the bound: what fits is taken, what
    // would pass it is refused whole and told.
    void shouldRefuseWholeWhatWouldPassTheBound_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<int>("start"); // characters in the box before
        // The selection always reaches the end of the text. The test counts on that when it builds
        // the expected text from what stands before the selection and the insertion.
        QTest::addColumn<int>("selected"); // of them, selected at the end, to be replaced
        QTest::addColumn<int>("inserted");
        QTest::addColumn<bool>("taken");

        const struct
        {
            Way way;
            const char *name;
        } ways[] = {
            {TypedKey, "typed"},
            {PasteKey, "pasted by key"},
            {MenuPaste, "pasted from the menu"},
            {Drop, "dropped"},
            {InputMethodCommit, "committed by an input method"},
            {AccessibleInsert, "inserted by a screen reader"},
            {AccessibleReplace, "replaced by a screen reader"},
            {AccessibleValue, "set as a screen reader's value"},
            {SetText, "set by the program"},
            {ProgramInsert, "inserted by the program"},
        };
        for (const auto &way : ways) {
            // Writes the name and the first column, and gives the row back so that the caller
            // streams the other four.
            const auto row = [&way](const char *what) -> QTestData & {
                return QTest::addRow("%s, %s", way.name, what) << way.way;
            };
            // These rows stand on either side of the bound: kMax - 2 plus 2 is exactly kMax and is
            // taken, kMax - 1 plus 2 is one too many and is refused. In the third, a full line
            // with 2 selected takes 2, because what is replaced no longer counts.
            row("filling the bound") << kMax - 2 << 0 << 2 << true;
            row("one past the bound") << kMax - 1 << 0 << 2 << false;
            if (way.way != Drop) // a drop goes in beside a selection
                row("over a selection that makes room") << kMax << 2 << 2 << true;
        }
        // 52,428,800 characters, far more than the box can ever hold. The refusal must come whole
        // here too, with the ten characters before it untouched.
        QTest::newRow("pasted by key, 50 Mi characters") << PasteKey << 10 << 0 << 50 * 1024 * 1024 << false;
        QTest::newRow("pasted by key, the whole bound") << PasteKey << 0 << 0 << kMax << true;
        QTest::newRow("pasted by key, over the whole line") << PasteKey << kMax << kMax << kMax << true;
        // 10 + (kMax - 9) is kMax + 1, so the drop misses by a single character.
        QTest::newRow("dropped, past what is left") << Drop << 10 << 0 << kMax - 9 << false;
        QTest::newRow("committed by an input method, one past a full line")
            << InputMethodCommit << kMax << 0 << 1 << false;
    }

    // The old text is all "a" and the insertion all "b", so a partly taken insertion or a lost
    // selection cannot look like the expected text. Each row must end in exactly one of two
    // states: one textChanged and no textRefused, or one textRefused and the text as before.
    void shouldRefuseWholeWhatWouldPassTheBound()
    {
        QFETCH(Way, way);
        QFETCH(int, start);
        QFETCH(int, selected);
        QFETCH(int, inserted);
        QFETCH(bool, taken);

        BoxWindow shown(QString(start, u'a'));
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        const QString before = box.text();
        const QString insertion(inserted, u'b');
        // With nothing selected the length is 0, which just leaves the caret at the end of the
        // text, where the insertion then goes.
        box.setSelection(start - selected, selected);
        QString expected = before.left(start - selected) + insertion;

        // Both spies are made after the text and selection are in place, so the setup is not
        // counted.
        QSignalSpy refused(&box, &EntryLine::textRefused);
        QSignalSpy changed(&box, &EntryLine::textChanged);
        switch (way) {
        case TypedKey: typeText(&box, insertion); break;
        case PasteKey:
            QGuiApplication::clipboard()->setText(insertion);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            break;
        case MenuPaste: {
            QGuiApplication::clipboard()->setText(insertion);
            QMenu *menu = openContextMenu(shown);
            QVERIFY(menu);
            QAction *paste = menuAction(menu, u"Paste"_s);
            QVERIFY(paste);
            paste->trigger();
            closeMenu(menu);
            break;
        }
        case Drop: {
            const QPoint at(box.width() / 2, box.height() / 2);
            // A drop goes in at its point and not at the caret, so the expected text is built anew
            // for it. The position has to be asked for before the drop, because the characters
            // move afterwards.
            const int position = box.positionAt(at);
            expected = before.left(position) + insertion + before.mid(position);
            QCOMPARE(dropText(box, insertion, at), taken);
            break;
        }
        case InputMethodCommit: sendCommit(box, insertion); break;
        case AccessibleInsert:
            if (selected == 0)
                editableInterface(box)->insertText(start, insertion);
            else // a screen reader inserts beside a selection; it replaces by replaceText
                editableInterface(box)->replaceText(start - selected, start, insertion);
            break;
        case AccessibleReplace: editableInterface(box)->replaceText(start - selected, start, insertion); break;
        // This and setText hand over the complete new text, not just the insertion. The bound is
        // then measured on the whole, and the outcome must be the same as for the ways that
        // insert.
        case AccessibleValue: QAccessible::queryAccessibleInterface(&box)->setText(QAccessible::Value, expected); break;
        case SetText: box.setText(expected); break;
        case ProgramInsert: QCOMPARE(box.insert(insertion), taken); break;
        }
        if (taken) {
            QCOMPARE(refused.size(), 0);
            // Sizes are compared first, since two numbers can be read in a failure message. The
            // texts are then checked with QVERIFY, as printing lines of this length would help
            // nobody.
            QCOMPARE(box.text().size(), expected.size());
            QVERIFY(box.text() == expected);
            QCOMPARE(changed.size(), 1);
        } else {
            QCOMPARE(refused.size(), 1);
            QCOMPARE(box.text().size(), before.size());
            QVERIFY(box.text() == before);
            QCOMPARE(changed.size(), 0);
        }
    }

    void shouldPlaceTheCaretAndSelectWithTheMouse()
    {
        BoxWindow shown(u"hello big world"_s);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        QWindow *window = shown.window.windowHandle();
        // Worked out anew at each use, so the point is right even if the view has moved since the
        // last click.
        const auto at = [&](int position) { return shown.inWindow(boundaryPoint(box, position)); };
        // Checks first that each point used below really stands for its position, from 0 to 15.
        // Otherwise a wrong point and a wrong click could not be told apart.
        for (int position = 0; position <= box.text().size(); ++position)
            QCOMPARE(box.positionAt(boundaryPoint(box, position)), position);

        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(4));
        QCOMPARE(box.cursorPosition(), 4);
        QVERIFY(!box.hasSelectedText());

        // With Shift the old caret at 4 becomes the anchor and the click sets the other end:
        // positions 4 to 11 of "hello big world" are "o big w".
        QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, at(11));
        QCOMPARE(box.selectedText(), u"o big w"_s);
        QCOMPARE(box.cursorPosition(), 11);

        // A click on the selection that drags nothing puts the caret there.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(6));
        QCOMPARE(box.cursorPosition(), 6);
        QVERIFY(!box.hasSelectedText());

        // Nothing is selected at this point, so the press begins a selection. A press on selected
        // text could begin a drag instead. The mouse moves leftwards from 14 to 2, which leaves
        // the caret at the lower end.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(14));
        QTest::mouseMove(window, at(8));
        QTest::mouseMove(window, at(2));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(2));
        QCOMPARE(box.selectedText(), u"llo big worl"_s);
        QCOMPARE(box.cursorPosition(), 2);

        // The middle of the "i" in "big", well inside the word. The same point serves the double
        // click and the click after it.
        const QPoint inBig = shown.inWindow(box.characterRect(7).center());
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inBig);
        QCOMPARE(box.selectedText(), u"big"_s);
        // A third click at the same point right after the double click counts as a triple click
        // and selects the line. Anything slow put between the two would make it a single click.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inBig);
        QCOMPARE(box.selectedText(), u"hello big world"_s);

        // A click after that is a click again.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(15));
        QVERIFY(!box.hasSelectedText());
        QCOMPARE(box.cursorPosition(), 15);
    }

    // Each action of the user is one undo step, also one that takes out a
    // selection and puts something in its place: one Undo brings back the
    // text, caret and selection from before it, and Redo what it left.
    void shouldUndoEachActionInOneStep_data()
    {
        QTest::addColumn<int>("selectionStart");
        // A negative length puts the caret before the anchor. 11 and -6 select " world" from the
        // end with the caret at 5, so an Undo that restored the same selection the other way round
        // would fail.
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("after");

        const auto commit = [](const QString &text, int replacementStart = 0, int replacementLength = 0) {
            return Action([=](BoxWindow &shown) { sendCommit(*shown.box, text, replacementStart, replacementLength); });
        };
        // Three key presses, the first of which replaces "hello". All three have to go back with
        // one Undo, together with the selection.
        QTest::newRow("typing over a selection")
            << 0 << 5 << Action([](BoxWindow &shown) { QTest::keyClicks(shown.box, u"bye"_s); }) << u"bye world"_s;
        QTest::newRow("a paste over a selection") << 6 << 5 << Action([](BoxWindow &shown) {
            QGuiApplication::clipboard()->setText(u"there"_s);
            QTest::keyClick(shown.box, Qt::Key_V, Qt::ControlModifier);
        }) << u"hello there"_s;
        QTest::newRow("a cut") << 11 << -6 << key(Qt::Key_X, Qt::ControlModifier) << u"hello"_s;
        QTest::newRow("Delete over a selection") << 0 << 6 << key(Qt::Key_Delete) << u"world"_s;
        QTest::newRow("Backspace over a selection") << 5 << -5 << key(Qt::Key_Backspace) << u" world"_s;
        QTest::newRow("an input method's commit over a selection")
            << 0 << 5 << commit(u"\u4F60\u597D"_s) << u"\u4F60\u597D world"_s;
        // The caret is at 6, since 11 and -5 select "world" backwards. -6 and 5 counted from there
        // cover positions 0 to 5, so "hello" is replaced while "world", selected beside it, must
        // stay.
        QTest::newRow("an input method's replacement beside a selection")
            << 11 << -5 << commit(u"HELLO"_s, -6, 5) << u"HELLO world"_s;
        QTest::newRow("a screen reader's replacement")
            << 0 << 0 << Action([](BoxWindow &shown) { editableInterface(*shown.box)->replaceText(6, 11, u"there"_s); })
            << u"hello there"_s;
        QTest::newRow("a drop beside a selection")
            << 0 << 5 << Action([](BoxWindow &shown) { dropText(*shown.box, u"big "_s, boundaryPoint(*shown.box, 6)); })
            << u"hello big world"_s;
    }

    void shouldUndoEachActionInOneStep()
    {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(Action, action);
        QFETCH(QString, after);

        BoxWindow shown(u"hello world"_s);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        box.setSelection(selectionStart, selectionLength);
        // Takes copies of text, caret and anchor, so the states compare as wholes and a later edit
        // does not change one taken earlier.
        const auto state = [&box] { return std::tuple{box.text(), box.cursorPosition(), anchorOf(box)}; };
        const auto before = state();
        action(shown);
        QCOMPARE(box.text(), after);
        const auto done = state();

        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(state(), before);
        // One Undo has to use up the history. A second step left here would mean that the action
        // was stored in pieces, or that the setup had counted as a step.
        QVERIFY(!box.isUndoAvailable());
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(state(), done);
    }

    // A selection dragged elsewhere in the line moves there in one step: one
    // Undo puts it back as it was, selected, and Redo moves it again. A drag
    // needs a window system that carries it, which offscreen windows lack:
    // this runs on an X server of its own (tst_entryline_x11).
    void shouldUndoADraggedMoveInOneStep_data()
    {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<int>("dropAt");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QList<Told>>("told"); // to a screen reader

        // "hello " goes from 0, which leaves "big world" with 9 characters, so the insertion is
        // told at 9 and not at the 15 where it was dropped.
        QTest::newRow("on to the end") << 0 << 6 << 15 << u"big worldhello "_s
                                       << QList<Told>{{0, u"hello "_s, {}}, {9, {}, u"hello "_s}};
        // Here the drop point lies before the selection, so the removal at 10 does not shift it
        // and the insertion is told at 0.
        QTest::newRow("back to the start, selected backwards")
            << 15 << -5 << 0 << u"worldhello big "_s << QList<Told>{{10, u"world"_s, {}}, {0, {}, u"world"_s}};
    }

    void shouldUndoADraggedMoveInOneStep()
    {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(int, dropAt);
        QFETCH(QString, moved);
        QFETCH(QList<Told>, told);
        if (QGuiApplication::platformName() == u"offscreen"_s)
            QSKIP("Offscreen windows carry no drag; tst_entryline_x11 runs this on X");

        const QString text = u"hello big world"_s;
        BoxWindow shown(text);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        box.setSelection(selectionStart, selectionLength);
        const int start = box.selectionStart();
        const int length = box.selectionLength();
        const QString selected = box.selectedText();
        QSignalSpy changed(&box, &EntryLine::textChanged);
        AccessibilityRecorder recorder(&box);

        // The press lands on the second selected character, well inside the selection, so that it
        // starts a drag of the text and not a new selection. The rows therefore select at least
        // two characters.
        dragWithMouse(shown, box.characterRect(start + 1).center(), boundaryPoint(box, dropAt));
        // Waits, as the move may reach the box only after dragWithMouse has returned. The dropped
        // text must then be selected at its new place.
        QTRY_COMPARE(box.text(), moved);
        QCOMPARE(box.selectedText(), selected);
        // The move is a removal and an insertion, but listeners hear of it once. A screen reader
        // is told both parts, because they lie at different places.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(recorder.changes, told);
        QVERIFY(!recorder.selections.isEmpty());
        QCOMPARE(recorder.selections.last(), (std::pair{box.selectionStart(), box.selectionStart() + length}));

        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.selectionStart(), start);
        QCOMPARE(box.selectionLength(), length);
        // The sum takes the sign of the length into account. For the backward row it is 15 - 5 =
        // 10, so Undo must also put the caret back at the front end of the selection.
        QCOMPARE(box.cursorPosition(), selectionStart + selectionLength);
        QVERIFY(!box.isUndoAvailable());

        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(box.text(), moved);
        QCOMPARE(box.selectedText(), selected);
    }

    void shouldTakeADroppedTextWhereItIsDropped()
    {
        BoxWindow shown(u"hello world"_s);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        QVERIFY(dropText(box, u"big "_s, boundaryPoint(box, 6)));
        QCOMPARE(box.text(), u"hello big world"_s);
        // 6 plus the four characters of "big ": the caret goes behind the dropped text, though it
        // stood at the end of the line before.
        QCOMPARE(box.cursorPosition(), 10);

        // Something that is no text is not taken.
        QMimeData picture;
        picture.setData(u"image/png"_s, QByteArray("\x89PNG"));
        QDragEnterEvent enter(boundaryPoint(box, 2), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &enter);
        QVERIFY(!enter.isAccepted());
        // Sent although the enter event was refused, which a window system would not do. It shows
        // that the drop handler looks at the data by itself.
        QDropEvent drop(QPointF(boundaryPoint(box, 2)), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &drop);
        QCOMPARE(box.text(), u"hello big world"_s);
    }

    // With a full line, the end shows when the caret is there, the start
    // when it is there, and what is typed shows where the caret was, in
    // either direction of writing.
    void shouldShowTheCaretsPlaceInALongLine_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("direction"); // Qt::LayoutDirection; -1 for mixed

        QTest::newRow("latin") << u"Mixed Words Make Width "_s << int(Qt::LeftToRight);
        QTest::newRow("hebrew") << u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD "_s << int(Qt::RightToLeft);
        QTest::newRow("arabic") << u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "_s
                                << int(Qt::RightToLeft);
        QTest::newRow("mixed") << u"abc \u05E9\u05DC\u05D5\u05DD 123 \u0645\u0631\u062D\u0628\u0627 "_s << -1;
    }

    // Looks at the end, the start, the end again and the middle of a nearly full line. Each place
    // is checked in three ways: the rectangle given for a character, the position found at that
    // rectangle, and the pixels drawn there.
    void shouldShowTheCaretsPlaceInALongLine()
    {
        QFETCH(QString, pattern);
        QFETCH(int, direction);

        // Leaves 16 characters of room, so that the two typed further down still fit under the
        // bound.
        BoxWindow shown(longLine(pattern, kMax - 16));
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        const int size = int(box.text().size());
        const int y = box.height() / 2;
        const QRect boxRect = box.rect();

        const auto checkCaret = [&](const char *where) {
            const QRect caret = box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY2(boxRect.intersects(caret) && caret.left() >= 0 && caret.left() < box.width(), where);
        };
        // Some of the characters [from, to) are drawn.
        const auto checkInked = [&](int from, int to, const char *where) {
            // Characters out of view have empty rectangles, which add nothing to the union.
            // Several characters are asked for because one alone might be a space, which draws no
            // ink.
            QRect drawn;
            for (int position = from; position < to; ++position)
                drawn |= box.characterRect(position);
            QVERIFY2(!drawn.isEmpty() && inked(box, drawn), where);
        };
        // Goes both ways: from the position to its rectangle, and from the middle of the rectangle
        // back to a position near it. A view scrolled differently for drawing and for hit tests
        // would fail one of the two.
        const auto checkShown = [&](int position, const char *where) {
            const QRect rect = box.characterRect(position);
            QVERIFY2(!rect.isEmpty() && boxRect.contains(rect), where);
            // Its middle is nearest the caret places on either side of it.
            const int found = box.positionAt(rect.center());
            QVERIFY2(found >= position && found <= position + 2,
                     qPrintable(u"%1: %2 at the place of %3"_s.arg(QLatin1String(where)).arg(found).arg(position)));
            checkCaret(where);
        };

        // At the end, where setText puts the caret.
        QCOMPARE(box.cursorPosition(), size);
        checkShown(size - 1, "the last character after setText");
        checkInked(size - 8, size - 3, "the end after setText");
        // The line ends at the right edge when written left to right and at the left edge when
        // written right to left. A point 4 pixels inside that edge must then hit one of the last
        // positions. Mixed text has no such fixed side, so it is left out.
        if (direction == Qt::LeftToRight)
            QVERIFY(box.positionAt(QPoint(box.width() - 4, y)) >= size - 4);
        else if (direction == Qt::RightToLeft)
            QVERIFY(box.positionAt(QPoint(4, y)) >= size - 4);

        QTest::keyClick(&box, Qt::Key_Home);
        QCOMPARE(box.cursorPosition(), 0);
        checkShown(0, "the first character after Home");
        // The last character must be out of view now. Without this, a rectangle given for
        // characters that are not shown would pass the checks above.
        QVERIFY(box.characterRect(size - 1).isEmpty());
        checkInked(1, 6, "the start after Home");
        if (direction == Qt::LeftToRight)
            QVERIFY(box.positionAt(QPoint(4, y)) <= 1);
        else if (direction == Qt::RightToLeft)
            QVERIFY(box.positionAt(QPoint(box.width() - 4, y)) <= 1);

        QTest::keyClick(&box, Qt::Key_End);
        checkShown(size - 1, "the last character after End");
        QVERIFY(box.characterRect(0).isEmpty());
        checkInked(size - 8, size - 3, "the end after End");

        // Typed at the end and in the middle, the new character shows.
        const QString letter = pattern.left(1);
        typeText(&box, letter);
        QCOMPARE(box.text().size(), size + 1);
        checkShown(size, "a character typed at the end");
        // Far from both ends, so the box has to bring a new part of the line into view when the
        // caret is put here.
        const int middle = size / 2;
        box.setCursorPosition(middle);
        checkCaret("the caret put in the middle");
        typeText(&box, letter);
        // The new character sits at middle and the caret behind it. That is why the checks below
        // ask for the rectangle of middle and not of the caret's position.
        QCOMPARE(box.cursorPosition(), middle + 1);
        QCOMPARE(box.text().mid(middle, 1), letter);
        // What is typed shows where it went in, at the caret, in either direction.
        const QRect typed = box.characterRect(middle);
        QVERIFY2(!typed.isEmpty() && boxRect.contains(typed),
                 qPrintable(u"at %1, %2 wide"_s.arg(typed.x()).arg(typed.width())));
        checkShown(middle, "a character typed in the middle");
        checkInked(middle, middle + 1, "a character typed in the middle");
    }

    // What a screen reader reads of a long line is where it is on screen.
    void shouldGiveScreenReadersThePlacesOfALongLine()
    {
        BoxWindow shown(longLine(u"Mixed Words Make Width "_s, kMax));
        QVERIFY(shown.show());
        QAccessibleTextInterface *text = textInterface(*shown.box);
        QVERIFY(text);
        const int count = text->characterCount();
        QCOMPARE(count, kMax);
        // The accessibility interface speaks in screen coordinates, so the box's rectangle is
        // moved there before the two are compared.
        const QRect onScreen(shown.box->mapToGlobal(QPoint(0, 0)), shown.box->size());
        const QRect last = text->characterRect(count - 1);
        QVERIFY(last.isValid());
        QVERIFY(onScreen.contains(last));
        const int found = text->offsetAtPoint(last.center());
        // The middle of a character may count to the position on either side of it, so both are
        // accepted.
        QVERIFY2(found == count - 1 || found == count, qPrintable(QString::number(found)));
        QVERIFY(!text->characterRect(0).isValid());

        // Scrolling to the start must bring the first characters into view and push the last one
        // out. The two valid or invalid rectangles have changed places compared with the checks
        // above.
        text->scrollToSubstring(0, 5);
        QVERIFY(text->characterRect(0).isValid());
        QVERIFY(onScreen.contains(text->characterRect(0)));
        QVERIFY(!text->characterRect(count - 1).isValid());
    }

    void shouldShowThePreeditWithoutTakingIt()
    {
        BoxWindow shown(u"hello"_s);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        // A picture from before the preedit, to compare with. This works because the flash time is
        // 0 in this test, so no blink can make two pictures differ.
        const QImage plain = box.grab().toImage();
        sendPreedit(box, u"ni"_s);
        QCOMPARE(box.text(), u"hello"_s);
        // The preedit is not part of the text yet, so the input method must not get it back as
        // text around the caret either.
        QCOMPARE(box.inputMethodQuery(Qt::ImSurroundingText).toString(), u"hello"_s);
        QCOMPARE(box.cursorPosition(), 5);
        QVERIFY(box.grab().toImage() != plain);

        sendCommit(box, u"\u4F60"_s);
        QCOMPARE(box.text(), u"hello\u4F60"_s);
        QCOMPARE(box.cursorPosition(), 6);
    }

    // A commit that would pass the bound is refused whole, and its preedit
    // goes with it.
    void shouldRefuseACommitPastTheBoundAndDropItsPreedit()
    {
        // One character short of the bound, so the two of the commit would make kMax + 1. The
        // caret goes to 0 so that the preedit is drawn at the visible start of the line.
        BoxWindow shown(QString(kMax - 1, u'a'));
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        box.setCursorPosition(0);
        const QImage plain = box.grab().toImage();
        sendPreedit(box, u"xy"_s);
        QVERIFY(box.grab().toImage() != plain);
        QSignalSpy refused(&box, &EntryLine::textRefused);
        sendCommit(box, u"xy"_s);
        QCOMPARE(refused.size(), 1);
        QVERIFY(box.text() == QString(kMax - 1, u'a'));
        QCOMPARE(box.cursorPosition(), 0);
        // The picture must be the same to the pixel as before the preedit. Text left behind on
        // screen would show here, even though text() is already right.
        QVERIFY(box.grab().toImage() == plain);

        // A commit that replaces enough to fit is taken.
        sendCommit(box, u"xy"_s, 0, 1);
        // Still 1, from the refusal before. This commit replaces one character after the caret, so
        // kMax - 1 - 1 + 2 is exactly kMax.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(box.text().size(), kMax);
        QVERIFY(box.text().startsWith(u"xya"_s));
    }

    void shouldTakeAnInputMethodsReplacement_data()
    {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replacementStart");
        QTest::addColumn<int>("replacementLength");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");

        // The caret is at 5, after "hello".
        QTest::newRow("at the caret") << 5 << 0 << u"!"_s << 0 << 0 << u"hello! world"_s << 6;
        QTest::newRow("the word before the caret") << 5 << 0 << u"HELLO"_s << -5 << 5 << u"HELLO world"_s << 5;
        // Counted from the caret at 5, start 1 and length 3 cover positions 6 to 9, which is
        // "wor". That gives "hello Xld" with the caret behind the X at 7.
        QTest::newRow("after the caret") << 5 << 0 << u"X"_s << 1 << 3 << u"hello Xld"_s << 7;
        QTest::newRow("a deletion") << 5 << 0 << QString() << -5 << 5 << u" world"_s << 0;
        QTest::newRow("over a selection") << 0 << 5 << u"Z"_s << 0 << 0 << u"Z world"_s << 1;
    }

    void shouldTakeAnInputMethodsReplacement()
    {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, commit);
        QFETCH(int, replacementStart);
        QFETCH(int, replacementLength);
        QFETCH(QString, after);
        QFETCH(int, cursor);

        BoxWindow shown(u"hello world"_s);
        QVERIFY(shown.show());
        // The replacement is relative to the caret, so the caret is fixed first. Only the row with
        // a selection moves it again.
        shown.box->setCursorPosition(5);
        if (selectionLength > 0)
            shown.box->setSelection(selectionStart, selectionLength);
        sendCommit(*shown.box, commit, replacementStart, replacementLength);
        QCOMPARE(shown.box->text(), after);
        QCOMPARE(shown.box->cursorPosition(), cursor);
    }

    // An input method reads a window of the text around the caret, however
    // long the line, and its positions there are the box's.
    void shouldGiveTheInputMethodASmallWindowAroundTheCaret_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchor");

        QTest::newRow("at the start") << 0 << 0;
        QTest::newRow("in the middle") << kMax / 2 + 3 << kMax / 2 + 3;
        QTest::newRow("at the end") << kMax << kMax;
        QTest::newRow("a selection in the middle") << kMax / 2 + 10 << kMax / 2;
        QTest::newRow("a backward selection") << kMax / 2 << kMax / 2 + 10;
    }

    // Asks the box the questions an input method asks and checks that the answers agree with each
    // other and with the line. It does not prescribe how large the window is, only that it stays
    // at or below the limit and reaches beyond the caret.
    void shouldGiveTheInputMethodASmallWindowAroundTheCaret()
    {
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        constexpr int small = 64 * 1024;

        const QString line = longLine(u"abcdefghijklmnopqrstuvwxyz "_s, kMax);
        BoxWindow shown(line);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        selectFromTo(box, anchor, cursor);

        const QString surrounding = box.inputMethodQuery(Qt::ImSurroundingText).toString();
        QVERIFY2(surrounding.size() <= small, qPrintable(QString::number(surrounding.size())));
        const int at = box.inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY(at >= 0 && at <= surrounding.size());
        // The window's place in the line is not told, but it follows from the caret: if the line's
        // caret is 500003 and the window's is 1000, the window starts at 499003. The anchor is
        // then checked against the same start.
        const int windowStart = cursor - at;
        QVERIFY(windowStart >= 0);
        QCOMPARE(surrounding, line.mid(windowStart, surrounding.size()));
        QCOMPARE(box.inputMethodQuery(Qt::ImAnchorPosition).toInt(), anchor - windowStart);
        QCOMPARE(box.inputMethodQuery(Qt::ImCurrentSelection).toString(), box.selectedText());
        // There must be text on both sides of the caret wherever the line has some. A window that
        // ended right at the caret would tell an input method that nothing comes before or after
        // it.
        if (cursor > 0)
            QVERIFY(at > 0);
        if (cursor < line.size())
            QVERIFY(at < surrounding.size());
        for (const Qt::InputMethodQuery query : {Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor}) {
            const QVariant piece = box.inputMethodQuery(query);
            // A box need not answer these two queries, and an invalid value says that it does not.
            // If it answers, the piece must be small and touch the caret.
            if (!piece.isValid())
                continue;
            QVERIFY(piece.toString().size() <= small);
            if (query == Qt::ImTextBeforeCursor)
                QVERIFY(line.left(cursor).endsWith(piece.toString()));
            else
                QVERIFY(line.mid(cursor).startsWith(piece.toString()));
        }
        const QRect caret = box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY(box.rect().intersects(caret));

        // A selection the input method makes, in its window's positions.
        QInputMethodEvent select(QString(), {{QInputMethodEvent::Selection, at, 3, QVariant()}});
        QCoreApplication::sendEvent(&box, &select);
        // The position in the window has to be turned back into one of the line: from the caret,
        // three characters on. At the end of the line nothing is left to select, so the caret
        // stays and selectionStart() gives -1.
        QCOMPARE(box.cursorPosition(), std::min(cursor + 3, int(line.size())));
        QCOMPARE(box.selectionStart(), cursor + 3 > line.size() ? -1 : cursor);
    }

    // Goes through the interface as a screen reader would, reading first and editing after. The
    // steps build on each other, so their order matters: each expects the text the one before it
    // left.
    void shouldShowAsAnEditableLineToScreenReaders()
    {
        BoxWindow shown(u"hello world"_s);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::EditableText);
        QVERIFY(face->state().editable);
        QVERIFY(!face->state().multiLine);
        QVERIFY(!face->state().readOnly);
        QVERIFY(face->state().focused);
        QCOMPARE(face->text(QAccessible::Value), u"hello world"_s);
        QAccessibleTextInterface *text = face->textInterface();
        QVERIFY(text);
        QVERIFY(face->editableTextInterface());
        QCOMPARE(text->characterCount(), 11);
        QCOMPARE(text->text(0, 5), u"hello"_s);
        QCOMPARE(text->text(6, 11), u"world"_s);
        QCOMPARE(text->cursorPosition(), 11);

        // The first argument is the number of the selection, and the box has just one, number 0.
        // The end is not included, so 1 to 4 of "hello world" is "ell".
        text->setSelection(0, 1, 4);
        QCOMPARE(box.selectedText(), u"ell"_s);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 4);
        text->setCursorPosition(2);
        QCOMPARE(box.cursorPosition(), 2);
        QVERIFY(!box.hasSelectedText());
        QCOMPARE(text->selectionCount(), 0);

        // The line goes from "hello world" to "world", then "world!" and at last "there!". The end
        // of a range is not included here either: 0 to 6 takes the space along.
        editableInterface(box)->deleteText(0, 6);
        QCOMPARE(box.text(), u"world"_s);
        editableInterface(box)->insertText(5, u"!"_s);
        QCOMPARE(box.text(), u"world!"_s);
        editableInterface(box)->replaceText(0, 5, u"there"_s);
        QCOMPARE(box.text(), u"there!"_s);
        QCOMPARE(face->text(QAccessible::Value), u"there!"_s);

        // A caret a screen reader puts inside a surrogate pair goes before it.
        box.setText(u"a\U0001F600b"_s);
        // In "a", the pair, "b", the pair takes up positions 1 and 2, so 2 lies between its halves
        // and the caret goes to 1.
        text->setCursorPosition(2);
        QCOMPARE(box.cursorPosition(), 1);
        QCOMPARE(text->cursorPosition(), 1);
    }

    void shouldGiveScreenReadersThePieceAtAnOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        const QString hello = u"hello world"_s;
        QTest::newRow("a letter") << hello << 3 << QAccessible::CharBoundary << u"l"_s << 3 << 4;
        QTest::newRow("a surrogate pair")
            << u"a\U0001F600b"_s << 1 << QAccessible::CharBoundary << u"\U0001F600"_s << 1 << 3;
        QTest::newRow("inside a surrogate pair")
            << u"a\U0001F600b"_s << 2 << QAccessible::CharBoundary << u"\U0001F600"_s << 1 << 3;
        QTest::newRow("a letter with a mark")
            << u"xe\u0301y"_s << 1 << QAccessible::CharBoundary << u"e\u0301"_s << 1 << 3;
        QTest::newRow("the first word") << hello << 2 << QAccessible::WordBoundary << u"hello"_s << 0 << 5;
        QTest::newRow("the second word") << hello << 7 << QAccessible::WordBoundary << u"world"_s << 6 << 11;
        QTest::newRow("the line") << hello << 3 << QAccessible::LineBoundary << hello << 0 << 11;
        const QString longWords = longLine(u"abc de "_s, kMax);
        // The pattern has 7 characters, so offset 700000 starts a new "abc" and 700001 is its "b".
        // The piece must be that word, with places counted from the start of the whole line.
        QTest::newRow("a word far into a long line")
            << longWords << 7 * 100000 + 1 << QAccessible::WordBoundary << u"abc"_s << 7 * 100000 << 7 * 100000 + 3;
        QTest::newRow("a letter far into a long line")
            << longWords << 7 * 100000 + 5 << QAccessible::CharBoundary << u"e"_s << 7 * 100000 + 5 << 7 * 100000 + 6;
        // Each pair takes two units, so pairs start at even offsets and 500001 is the second half
        // of the one at 500000.
        const QString longPairs = longLine(u"\U0001F600"_s, kMax - 1);
        QTest::newRow("inside a pair far into a long line")
            << longPairs << 500001 << QAccessible::CharBoundary << u"\U0001F600"_s << 500000 << 500002;
    }

    // The box is never shown, so the pieces have to come from the text alone, without a window or
    // focus.
    void shouldGiveScreenReadersThePieceAtAnOffset()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(QString, piece);
        QFETCH(int, start);
        QFETCH(int, end);

        EntryLine box;
        box.setText(text);
        QAccessibleTextInterface *face = textInterface(box);
        QVERIFY(face);
        // Starts at -1, which no piece can have, so an interface that leaves the places unset
        // fails the comparison.
        int foundStart = -1;
        int foundEnd = -1;
        QCOMPARE(face->textAtOffset(offset, boundary, &foundStart, &foundEnd), piece);
        QCOMPARE(foundStart, start);
        QCOMPARE(foundEnd, end);

        // The pieces before and after it are its neighbours, with their text.
        int beforeStart = -1;
        int beforeEnd = -1;
        const QString before = face->textBeforeOffset(offset, boundary, &beforeStart, &beforeEnd);
        // The neighbour must touch the piece without a gap. Before "world", at 6 to 11, the piece
        // has to end at 6, so the space between the words belongs to a piece of its own and is not
        // skipped. At the start of the line there is nothing before, and the answer is empty.
        if (start > 0) {
            QCOMPARE(beforeEnd, start);
            QVERIFY(beforeStart < beforeEnd);
            QCOMPARE(before, text.mid(beforeStart, beforeEnd - beforeStart));
        } else {
            QVERIFY(before.isEmpty());
        }
        int afterStart = -1;
        int afterEnd = -1;
        const QString after = face->textAfterOffset(offset, boundary, &afterStart, &afterEnd);
        if (end < text.size()) {
            QCOMPARE(afterStart, end);
            QVERIFY(afterStart < afterEnd);
            QCOMPARE(after, text.mid(afterStart, afterEnd - afterStart));
        } else {
            QVERIFY(after.isEmpty());
        }
    }

    // A screen reader keeps its own copy of the text from what it is told:
    // every change is told at its place, with what went and what came.
    void shouldTellScreenReadersEachChange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QList<Told>>("told");

        QTest::newRow("a typed letter") << u"abcd"_s << 2 << 2 << key(Qt::Key_X) << QList<Told>{{2, {}, u"x"_s}};
        QTest::newRow("Backspace") << u"abcd"_s << 3 << 3 << key(Qt::Key_Backspace) << QList<Told>{{2, u"c"_s, {}}};
        QTest::newRow("Delete") << u"abcd"_s << 1 << 1 << key(Qt::Key_Delete) << QList<Told>{{1, u"b"_s, {}}};
        QTest::newRow("Backspace over a surrogate pair")
            << u"a\U0001F600b"_s << 3 << 3 << key(Qt::Key_Backspace) << QList<Told>{{1, u"\U0001F600"_s, {}}};
        // The caret is at 3 and the anchor at 1, so "bc" is replaced. The recorder joins a removal
        // and an insertion at 1 into one entry, so the row holds whichever way the box tells it.
        QTest::newRow("a paste over a selection") << u"abcd"_s << 3 << 1 << Action([](BoxWindow &shown) {
            QGuiApplication::clipboard()->setText(u"XY"_s);
            QTest::keyClick(shown.box, Qt::Key_V, Qt::ControlModifier);
        }) << QList<Told>{{1, u"bc"_s, u"XY"_s}};
        QTest::newRow("a cut") << u"abcd"_s << 1 << 3 << key(Qt::Key_X, Qt::ControlModifier)
                               << QList<Told>{{1, u"bc"_s, {}}};
        QTest::newRow("setText") << u"abcd"_s << 4 << 4
                                 << Action([](BoxWindow &shown) { shown.box->setText(u"new"_s); })
                                 << QList<Told>{{0, u"abcd"_s, u"new"_s}};
        QTest::newRow("setText to nothing")
            << u"abcd"_s << 4 << 4 << Action([](BoxWindow &shown) { shown.box->clear(); })
            << QList<Told>{{0, u"abcd"_s, {}}};
        // Typing is told letter by letter, at 4 and at 5, while the Undo takes both back in one
        // removal at 4.
        QTest::newRow("typing and its undo") << u"abcd"_s << 4 << 4 << Action([](BoxWindow &shown) {
            QTest::keyClicks(shown.box, u"xy"_s);
            QTest::keyClick(shown.box, Qt::Key_Z, Qt::ControlModifier);
        }) << QList<Told>{{4, {}, u"x"_s}, {5, {}, u"y"_s}, {4, u"xy"_s, {}}};
        QTest::newRow("a screen reader's insert") << u"abcd"_s << 4 << 4 << Action([](BoxWindow &shown) {
            editableInterface(*shown.box)->insertText(1, u"Q"_s);
        }) << QList<Told>{{1, {}, u"Q"_s}};
        QTest::newRow("an input method's commit")
            << u"abcd"_s << 2 << 2 << Action([](BoxWindow &shown) { sendCommit(*shown.box, u"\u4F60"_s); })
            << QList<Told>{{2, {}, u"\u4F60"_s}};
        QTest::newRow("a drop") << u"abcd"_s << 4 << 4 << Action([](BoxWindow &shown) {
            dropText(*shown.box, u"XY"_s, boundaryPoint(*shown.box, 1));
        }) << QList<Told>{{1, {}, u"XY"_s}};
        QTest::newRow("a refused paste") << u"abcd"_s << 4 << 4 << Action([](BoxWindow &shown) {
            QGuiApplication::clipboard()->setText(QString(kMax, u'b'));
            QTest::keyClick(shown.box, Qt::Key_V, Qt::ControlModifier);
        }) << QList<Told>{};
    }

    void shouldTellScreenReadersEachChange()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        QFETCH(Action, action);
        QFETCH(QList<Told>, told);

        BoxWindow shown(text);
        QVERIFY(shown.show());
        selectFromTo(*shown.box, anchor, cursor);
        // Made after the caret and selection were set, so the record holds only what the action
        // caused.
        AccessibilityRecorder recorder(shown.box);
        action(shown);
        QCOMPARE(recorder.changes, told);

        // The screen reader's copy, kept from what it was told, is the text.
        QString copy = text;
        // Plays the changes back in order on the old text. {1, "bc", "XY"} on "abcd" first finds
        // "bc" at 1 and then makes "aXYd". A wrong place or a change left out shows up as a
        // mismatch here, even if the row's own list had the same mistake.
        for (const Told &change : std::as_const(recorder.changes)) {
            QCOMPARE(copy.mid(change.position, change.removed.size()), change.removed);
            copy.replace(change.position, change.removed.size(), change.inserted);
        }
        QCOMPARE(copy, shown.box->text());
        if (!told.isEmpty()) {
            QVERIFY(!recorder.carets.isEmpty());
            // The last event has to carry the final caret. One sent before the caret was moved
            // would leave the screen reader at the old place.
            QCOMPARE(recorder.carets.last(), shown.box->cursorPosition());
        }
    }

    void shouldTellScreenReadersWhereTheCaretAndSelectionGo()
    {
        BoxWindow shown(u"abcdef"_s);
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        box.setCursorPosition(0);
        AccessibilityRecorder recorder(&box);
        QAccessibleTextInterface *text = textInterface(box);
        QVERIFY(text);

        // Checks what was told about the step just made and then empties the record, so each step
        // has to send events of its own. Without a selection in the box, a selection event is not
        // required, but one that came must have equal ends.
        const auto told = [&](const char *what) {
            QVERIFY2(!recorder.carets.isEmpty(), what);
            QCOMPARE(recorder.carets.last(), box.cursorPosition());
            QCOMPARE(text->cursorPosition(), box.cursorPosition());
            if (box.hasSelectedText()) {
                QVERIFY2(!recorder.selections.isEmpty(), what);
                const std::pair<int, int> selection{box.selectionStart(), box.selectionStart() + box.selectionLength()};
                QCOMPARE(recorder.selections.last(), selection);
            } else if (!recorder.selections.isEmpty()) {
                QVERIFY2(recorder.selections.last().first == recorder.selections.last().second, what);
            }
            recorder.clear();
        };
        QTest::keyClick(&box, Qt::Key_Right);
        told("Right");
        QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
        told("Shift+Right");
        QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier);
        told("Shift+End");
        QTest::keyClick(&box, Qt::Key_Home);
        told("Home");
        QVERIFY(!box.hasSelectedText());
        // Changes made through the interface itself must come back as events too, just like those
        // made with keys or the mouse.
        text->setSelection(0, 2, 5);
        told("a screen reader's selection");
        text->setCursorPosition(1);
        told("a screen reader's caret");
        QTest::mouseClick(shown.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          shown.inWindow(boundaryPoint(box, 4)));
        told("a click");
    }

    // The caret blinks while the user is at work and stops, shown, once
    // nobody has done anything in the box for the blink timeout; whatever
    // the user does next there makes it blink again.
    void shouldStopBlinkingWhenIdleAndBlinkAgainAtInput_data()
    {
        QTest::addColumn<Action>("input");
        // None of these inputs changes the text, so the caret can start blinking again only
        // because of the input itself.
        QTest::newRow("a key that changes nothing")
            << Action([](BoxWindow &shown) { QTest::keyClick(shown.box, Qt::Key_Shift); });
        QTest::newRow("a click") << Action([](BoxWindow &shown) {
            QTest::mouseClick(shown.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              shown.inWindow(shown.box->rect().center()));
        });
        QTest::newRow("the focus away and back") << Action([](BoxWindow &shown) {
            shown.button->setFocus(Qt::TabFocusReason);
            shown.box->setFocus(Qt::BacktabFocusReason);
        });
        QTest::newRow("an input method's event")
            << Action([](BoxWindow &shown) { sendPreedit(*shown.box, QString()); });
    }

    void shouldStopBlinkingWhenIdleAndBlinkAgainAtInput()
    {
        QFETCH(Action, input);
        QGuiApplication::styleHints()->setCursorFlashTime(kFlashMs);
        // The box stays empty, since caretDrawn() would take a character next to the caret for the
        // caret.
        BoxWindow shown;
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        QVERIFY(blinks(box));

        // Shortened only after the blinking was seen, since with 300 ms the caret might come to
        // rest before anyone looked. The box is already blinking here and must follow the new
        // value.
        EntryLine::setBlinkTimeoutMs(kShortBlinkTimeoutMs);
        QVERIFY(rests(box));

        // The long timeout goes back before the input, so the blinking it starts lasts long enough
        // to be seen.
        EntryLine::setBlinkTimeoutMs(EntryLine::DefaultBlinkTimeoutMs);
        input(shown);
        QVERIFY(blinks(box));
    }

    // In a window that is not active no caret is drawn, as in a line edit,
    // and nothing of the box wakes, whatever the program does to its text.
    void shouldNotBlinkInAnInactiveWindow()
    {
        QGuiApplication::styleHints()->setCursorFlashTime(kFlashMs);
        BoxWindow shown;
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        QVERIFY(blinks(box));

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Checked at once, without waiting: by the time the other window is active, the box must
        // have hidden its caret and stopped its timer.
        QVERIFY(!caretDrawn(box));
        QVERIFY(!hasTimer(box));
        box.setText(u"from the program"_s);
        // Empties the box again, both as a second change by the program and because the caret can
        // be told from text only in an empty box.
        box.clear();
        QVERIFY(!caretDrawn(box));
        QVERIFY(!hasTimer(box));

        shown.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        QVERIFY(blinks(box));
    }

    // A flash time of 0 is a caret that does not blink, shown; a change of
    // the desktop's flash time takes effect at once.
    void shouldFollowTheDesktopsFlashTime()
    {
        BoxWindow shown;
        QVERIFY(shown.show());
        EntryLine &box = *shown.box;
        // The flash time is 0 here, from initTestCase or the cleanup after the row before, so the
        // caret must be drawn and still.
        QVERIFY(caretDrawn(box));
        QVERIFY(!hasTimer(box));

        QGuiApplication::styleHints()->setCursorFlashTime(kFlashMs);
        QVERIFY(blinks(box));
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        // Looks right after the change, without a wait. The caret may have been in its hidden
        // phase, so the box has to show it again and not just stop its timer.
        QVERIFY(caretDrawn(box));
        QVERIFY(!hasTimer(box));
    }

    // Two linked windows that have chatted, then sit idle with the caret in
    // an entry line: no timer of the thread is left, none of the caret, the
    // connection, the log or the screen reader's announcements, so nothing
    // wakes the program until the peer or the user does something.
    void shouldLeaveNoTimerRunningOnceIdle()
    {
        // Both settings come before the windows, so the caret really blinks at first and then has
        // to come to rest by itself. With a flash time of 0 there would be no caret timer to stop.
        QGuiApplication::styleHints()->setCursorFlashTime(kFlashMs);
        EntryLine::setBlinkTimeoutMs(kShortBlinkTimeoutMs);
        ChatTesting::LinkedWindows windows;
        QVERIFY(windows.link());
        ChatTesting::sendLine(*windows.client, u"hello"_s);
        ChatTesting::sendLine(*windows.server, u"hi"_s);
        // Both lines have to arrive before the idle time is judged, or messages still under way
        // could set off timers later on.
        QTRY_VERIFY(windows.client->Text5->text().contains(u"<Guest>hi\r\n"_s));
        QTRY_VERIFY(windows.server->Text5->text().contains(u"<Guest>hello\r\n"_s));
        Form1 &server = *windows.server;
        server.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&server));
        server.Text6->setFocus();
        QTRY_VERIFY(server.Text6->hasFocus());

        // Asks again and again for up to 20 s, so timers that run out by themselves have time to
        // do so. If some remain, the message names them.
        QTRY_VERIFY2_WITH_TIMEOUT(threadTimers().isEmpty(), qPrintable(threadTimers().join(u", "_s)), 20000);
        QVERIFY(caretDrawn(*server.Text6));
    }
};

// The macro's main() calls initMain() before it creates the application. The environment variable
// is therefore set by the time the event dispatcher is chosen.
QTEST_MAIN(EntryLineTest)
#include "tst_entryline.moc"
