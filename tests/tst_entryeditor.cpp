#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <tuple>

#include "app/controls/EntryEditor.h"
#include "support/EditingKeyRows.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kMax = EntryEditor::MaxLength;

// The text as a line holds it, with the editor that edits it.
struct Line
{
    EntryText text;
    EntryEditor editor{text, QGuiApplication::clipboard()};

    explicit Line(const QString &start) { text.setText(start); }

    std::tuple<QString, qsizetype, qsizetype> state() const { return {text.text(), text.cursor(), text.anchor()}; }
};

// The key as the keyboard gives it: a letter types itself, Enter a CR.
QKeyEvent keyEvent(QKeyCombination key)
{
    QString text;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        text = u"\r"_s;
    } else if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
        const QChar letter(u'a' + (key.key() - Qt::Key_A));
        text = key.keyboardModifiers() & Qt::ShiftModifier ? letter.toUpper() : letter;
    }
    return QKeyEvent(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
}

using Action = std::function<void(EntryEditor &)>;
using Call = std::function<EntryEditor::Result(EntryEditor &)>;

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Call)

// The entry line's editing decisions without a window: what each key does
// to the text, which keys it leaves to the window, how each action of the
// user is one undo step, the bound on the text's length, and the selection
// dragged within the line or out of it.
class EntryEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QGuiApplication::clipboard()->clear(); }

    void shouldEditByEachKey_data() { addEditingKeyRows(); }

    void shouldEditByEachKey()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QString, after);
        QFETCH(int, afterCursor);
        QFETCH(int, afterAnchor);

        Line line(text);
        line.text.select(anchor, cursor);
        for (const QKeyCombination key : std::as_const(keys)) {
            const QKeyEvent event = keyEvent(key);
            QVERIFY2(EntryEditor::isEditingKey(&event), qPrintable(QKeySequence(key).toString()));
            QVERIFY(line.editor.runKey(&event));
        }
        QCOMPARE(line.state(), std::make_tuple(after, qsizetype(afterCursor), qsizetype(afterAnchor)));
    }

    // Keys that are no edit of the line are left to the window: its
    // shortcuts, a button's mnemonic, Enter that sends, Tab that moves on.
    // What such a key types, if the window has no use for it, the line takes.
    void shouldLeaveOtherKeysToTheWindow_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("typed");

        QTest::newRow("Enter") << QKeyCombination(Qt::Key_Return) << QString();
        QTest::newRow("Enter on the keypad") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter) << QString();
        QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape) << QString();
        QTest::newRow("Tab") << QKeyCombination(Qt::Key_Tab) << QString();
        QTest::newRow("Up") << QKeyCombination(Qt::Key_Up) << QString();
        QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << QString();
        QTest::newRow("F5") << QKeyCombination(Qt::Key_F5) << QString();
        QTest::newRow("Alt+Left") << QKeyCombination(Qt::AltModifier, Qt::Key_Left) << QString();
        QTest::newRow("Alt+G, a button's mnemonic") << QKeyCombination(Qt::AltModifier, Qt::Key_G) << u"g"_s;
    }

    void shouldLeaveOtherKeysToTheWindow()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, typed);

        Line line(u"text"_s);
        const QKeyEvent event = keyEvent(key);
        QVERIFY(!EntryEditor::isEditingKey(&event));
        QCOMPARE(line.editor.runKey(&event).has_value(), !typed.isEmpty());
        QCOMPARE(line.text.text(), u"text"_s + typed);
    }

    // Each action of the user is one undo step, also one made of several
    // edits or one that takes out a selection and puts something in its
    // place: one Undo brings back the text, caret and selection from before
    // it, and Redo what it left.
    void shouldUndoEachActionInOneStep_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("after");

        const auto keys = [](const QList<QKeyCombination> &keys) {
            return Action([=](EntryEditor &editor) {
                for (const QKeyCombination key : keys) {
                    const QKeyEvent event = keyEvent(key);
                    editor.runKey(&event);
                }
            });
        };
        QTest::newRow("typing over a selection") << 0 << 5 << keys({Qt::Key_B, Qt::Key_Y, Qt::Key_E}) << u"bye world"_s;
        QTest::newRow("a paste over a selection") << 6 << 11 << Action([](EntryEditor &editor) {
            QGuiApplication::clipboard()->setText(u"there"_s);
            editor.run(EntryEditor::Action::Paste);
        }) << u"hello there"_s;
        QTest::newRow("a cut") << 11 << 5 << keys({Qt::ControlModifier | Qt::Key_X}) << u"hello"_s;
        QTest::newRow("Delete over a selection") << 0 << 6 << keys({Qt::Key_Delete}) << u"world"_s;
        QTest::newRow("Backspace over a selection") << 5 << 0 << keys({Qt::Key_Backspace}) << u" world"_s;
        QTest::newRow("Backspaces in a row")
            << 5 << 5 << keys({Qt::Key_Backspace, Qt::Key_Backspace}) << u"hel world"_s;
        QTest::newRow("an input method's commit over a selection") << 0 << 5 << Action([](EntryEditor &editor) {
            editor.replace(0, 5, u"\u4F60\u597D"_s, EntryText::Kind::Typing);
        }) << u"\u4F60\u597D world"_s;
        QTest::newRow("a selection dragged on to the end")
            << 0 << 6 << Action([](EntryEditor &editor) { editor.moveSelection(11); }) << u"worldhello "_s;
        QTest::newRow("a selection dragged back to the start, selected backwards")
            << 11 << 6 << Action([](EntryEditor &editor) { editor.moveSelection(0); }) << u"worldhello "_s;
        QTest::newRow("a selection dragged out of the line")
            << 5 << 11 << Action([](EntryEditor &editor) { editor.dragMovedAway(editor.startDrag()); }) << u"hello"_s;
    }

    void shouldUndoEachActionInOneStep()
    {
        QFETCH(int, anchor);
        QFETCH(int, cursor);
        QFETCH(Action, action);
        QFETCH(QString, after);

        Line line(u"hello world"_s);
        line.text.select(anchor, cursor);
        const auto before = line.state();
        action(line.editor);
        QCOMPARE(line.text.text(), after);
        const auto done = line.state();

        QVERIFY(!line.editor.undo().changes.isEmpty());
        QCOMPARE(line.state(), before);
        QVERIFY(!line.text.canUndo());
        QVERIFY(!line.editor.redo().changes.isEmpty());
        QCOMPARE(line.state(), done);
    }

    // A selection dragged within the line moves there and stays selected,
    // told as the two edits it is made of.
    void shouldMoveADraggedSelectionAndKeepItSelected()
    {
        Line line(u"hello big world"_s);
        line.text.select(0, 6);
        const EntryEditor::Result moved = line.editor.moveSelection(15);
        QCOMPARE(moved.changes.size(), 2);
        QCOMPARE(moved.oldCursor, 6);
        QCOMPARE(moved.oldAnchor, 0);
        QCOMPARE(line.text.text(), u"big worldhello "_s);
        QCOMPARE(line.text.selectedText(), u"hello "_s);
    }

    // The text dragged out of the line leaves it only if the line is still
    // as it was when the drag began: else the edit meanwhile would be lost
    // or the wrong characters taken.
    void shouldTakeDraggedTextOnlyFromTheLineItWasDraggedFrom()
    {
        Line line(u"hello world"_s);
        line.text.select(6, 11);
        const EntryEditor::Drag drag = line.editor.startDrag();
        QCOMPARE(drag.text, u"world"_s);
        line.editor.replace(0, 0, u"oh, "_s);
        QVERIFY(line.editor.dragMovedAway(drag).changes.isEmpty());
        QCOMPARE(line.text.text(), u"oh, hello world"_s);
    }

    // Every edit keeps to the bound: what fits is taken, what would pass it
    // is refused whole, leaving the text as it was and adding no undo step.
    void shouldRefuseWholeWhatWouldPassTheBound_data()
    {
        QTest::addColumn<int>("start"); // characters before, the caret at the end
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("taken");

        const QString two(2, u'b');
        const auto rows = [](const char *name, const Call &call) {
            QTest::addRow("%s, filling the bound", name) << kMax - 2 << call << true;
            QTest::addRow("%s, one past the bound", name) << kMax - 1 << call << false;
        };
        rows("typed", [two](EntryEditor &editor) { return editor.type(two); });
        rows("inserted", [two](EntryEditor &editor) { return editor.insert(two); });
        rows("put in at the start", [two](EntryEditor &editor) { return editor.replace(0, 0, two); });
        rows("pasted", [two](EntryEditor &editor) {
            QGuiApplication::clipboard()->setText(two);
            return editor.run(EntryEditor::Action::Paste);
        });
        QTest::newRow("put in place of as much, at the bound")
            << kMax << Call([two](EntryEditor &editor) { return editor.replace(0, 2, two); }) << true;
        QTest::newRow("set, the whole bound")
            << 0 << Call([](EntryEditor &editor) { return editor.setText(QString(kMax, u'b')); }) << true;
        QTest::newRow("set, one past the bound")
            << 0 << Call([](EntryEditor &editor) { return editor.setText(QString(kMax + 1, u'b')); }) << false;
    }

    void shouldRefuseWholeWhatWouldPassTheBound()
    {
        QFETCH(int, start);
        QFETCH(Call, call);
        QFETCH(bool, taken);

        Line line(QString(start, u'a'));
        const auto before = line.state();
        const EntryEditor::Result result = call(line.editor);
        QCOMPARE(result.refused, !taken);
        QCOMPARE(result.changes.isEmpty(), !taken);
        if (taken) {
            QVERIFY(line.state() != before);
            QVERIFY(line.text.size() <= kMax);
        } else {
            QVERIFY(line.state() == before);
            QVERIFY(!line.text.canUndo());
        }
    }
};

QTEST_MAIN(EntryEditorTest)
#include "tst_entryeditor.moc"
