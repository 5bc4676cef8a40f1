/*
 * Checks the EntryText model by running edits on it and comparing text, caret and anchor with what
 * is expected. For undo, table rows describe edits as small values, one helper carries them out,
 * and another undoes and redoes the whole history while recording the state after each step.
 * Further tests weigh how much history is held and compare character steps with a finder that
 * reads the whole text. The last ones walk by words through long lines. Each test builds its own
 * EntryText, so no state passes between them.
 */
#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

#include "app/controls/EntryText.h"
#include "support/ChatTesting.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = EntryText::Kind;

// The text with its caret and anchor, as the user sees the line.
struct State
{
    QString text;
    qsizetype cursor = 0;
    // Equals cursor when nothing is selected, and is greater than cursor for a backward selection.
    // The order here is cursor, then anchor, the reverse of selectOp's arguments: selectOp(6, 11)
    // is expected back as 11, 6.
    qsizetype anchor = 0;

    // The anchor counts too, so a selection restored with its ends swapped is a mismatch. QCOMPARE
    // relies on this operator, also for whole lists of states.
    bool operator==(const State &other) const
    {
        return text == other.text && cursor == other.cursor && anchor == other.anchor;
    }
};

// QCOMPARE finds this overload through the type's namespace when it prints a mismatch, and it
// frees the returned buffer itself. Long texts are cut to 40 code units, so the full size is
// printed beside them.
char *toString(const State &state)
{
    const QString text = state.text.size() > 40 ? state.text.left(40) + u"..."_s : state.text;
    return QTest::toString(u"\"%1\" (%2 characters) caret %3 anchor %4"_s.arg(text)
                               .arg(state.text.size())
                               .arg(state.cursor)
                               .arg(state.anchor));
}

State stateOf(const EntryText &text) { return {text.text(), text.cursor(), text.anchor()}; }

// One thing done to the text in an edit sequence.
struct Edit
{
    // The operation decides how from and to are read: a range for Replace, anchor and cursor for
    // Select, and one position held in from for Cursor and Move. The others ignore both.
    enum Op { Replace, ReplaceSelection, Type, Cursor, Select, Move, CloseStep, Undo } op;
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
    Kind kind = Kind::Other;
};

Edit replaceOp(qsizetype from, qsizetype to, const QString &text, Kind kind = Kind::Other)
{
    return {Edit::Replace, from, to, text, kind};
}
// What a typed text does: each character replaces the selection, or goes in
// at the caret, as one typing edit.
Edit typeOp(const QString &text) { return {Edit::Type, 0, 0, text, Kind::Typing}; }
Edit overSelectionOp(const QString &text, Kind kind = Kind::Other)
{
    return {Edit::ReplaceSelection, 0, 0, text, kind};
}
// A negative from stands for "relative to the caret". The caret depends on the edits before this
// one, so the range can be worked out only when run() reaches it.
Edit backspaceOp() { return {Edit::Replace, -1, 0, QString(), Kind::DeletingBack}; }
// Here the negative to is the marker. run() tests from first, so from has to stay at 0 or above
// for this to be taken as a forward deletion.
Edit deleteOp() { return {Edit::Replace, 0, -1, QString(), Kind::DeletingForward}; }
Edit cursorOp(qsizetype position) { return {Edit::Cursor, position, position, QString(), Kind::Other}; }
Edit selectOp(qsizetype anchor, qsizetype cursor) { return {Edit::Select, anchor, cursor, QString(), Kind::Other}; }
// The selection dragged to position in the line.
Edit moveOp(qsizetype position) { return {Edit::Move, position, position, QString(), Kind::Other}; }
Edit closeOp() { return {Edit::CloseStep, 0, 0, QString(), Kind::Other}; }
Edit undoOp() { return {Edit::Undo, 0, 0, QString(), Kind::Other}; }

// Carries out one edit on the model. The values returned by the calls are dropped, because the
// table test judges the resulting states and not the reported changes.
void run(EntryText &text, const Edit &edit)
{
    switch (edit.op) {
    case Edit::Replace:
        // With the caret at 4, this removes the range 3 to 4. It counts one code unit, not one
        // character, so the rows use it on plain letters.
        if (edit.from < 0) // one character back from the caret
            text.replace(text.cursor() - 1, text.cursor(), QString(), edit.kind);
        else if (edit.to < 0) // one character on from the caret
            text.replace(text.cursor(), text.cursor() + 1, QString(), edit.kind);
        else
            text.replace(edit.from, edit.to, edit.text, edit.kind);
        break;
    case Edit::ReplaceSelection: text.replaceSelection(edit.text, edit.kind); break;
    case Edit::Type:
        // A surrogate pair goes in as one typed character: for U+1F44D the length is 2, i is
        // raised to 1 here and to 2 by the loop, which ends it. A high surrogate at the very end
        // also asks for 2, but mid() gives just the one that is there.
        for (qsizetype i = 0; i < edit.text.size(); ++i) {
            const qsizetype length = edit.text.at(i).isHighSurrogate() ? 2 : 1;
            text.replaceSelection(edit.text.mid(i, length), Kind::Typing);
            i += length - 1;
        }
        break;
    case Edit::Cursor: text.setCursor(edit.from); break;
    case Edit::Select: text.select(edit.from, edit.to); break;
    case Edit::Move: text.moveSelection(edit.from); break;
    case Edit::CloseStep: text.closeUndoStep(); break;
    case Edit::Undo: text.undo(); break;
    }
}

// Undoes every step there is and gives the states after each undo, then
// redoes them all and gives the states after each redo.
std::pair<QList<State>, QList<State>> undoAndRedoAll(EntryText &text)
{
    QList<State> undone;
    // The cap ends the loop if canUndo() never turns false. It has to stay above the longest
    // history compared through this function, which is 300 steps.
    while (text.canUndo() && undone.size() <= 1000) {
        text.undo();
        undone << stateOf(text);
    }
    QList<State> redone;
    // Runs after the undo loop, from the oldest state, so the list comes out oldest edit first
    // while undone is newest first.
    while (text.canRedo() && redone.size() <= 1000) {
        text.redo();
        redone << stateOf(text);
    }
    return {undone, redone};
}

// A text of count characters made of pattern over and over.
QString repeated(const QString &pattern, qsizetype count)
{
    // One repeat more than the division gives covers the remainder, and the cut then sets the
    // exact length. For a pattern of 7 and a count of 1048576 that is 149797 repeats, or 1048579
    // units, cut by 3. The pattern must not be empty, as its size is the divisor, and the cut may
    // fall inside a pattern.
    QString text = pattern.repeated(count / pattern.size() + 1);
    text.truncate(count);
    return text;
}

// True when position lies between a high surrogate and the low one after it. The start and end of
// the text, and halves standing alone, give false.
bool insidePair(const QString &text, qsizetype position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate()
           && text.at(position - 1).isHighSurrogate();
}

// The character boundaries of text in [from, to), by a finder that reads the
// whole text.
QList<qsizetype> graphemeBoundaries(const QString &text, qsizetype from, qsizetype to)
{
    // Reading from the start of the text matters for flags, whose pairing depends on where their
    // run begins. A finder given only the range could pair them differently.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(from);
    QList<qsizetype> boundaries;
    // toNextBoundary() looks past the current position, so a boundary exactly at from has to be
    // added by hand.
    if (finder.isAtBoundary())
        boundaries << from;
    // The finder gives -1 once it has passed the last boundary. A boundary at to itself is left
    // out, which matches the walks that stop before it.
    for (qsizetype p = finder.toNextBoundary(); p != -1 && p < to; p = finder.toNextBoundary())
        boundaries << p;
    return boundaries;
}

} // namespace

// The test data columns hold lists of these types, and columns need the metatypes. The macro
// specializes a Qt template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Edit)

// The entry line's text model without a widget: every edit undoes and redoes
// back to exactly the text, caret and selection it came from; typing and
// deleting in a row are one step each; the undo steps stay within their
// bound however large the edits; character and word boundaries are right
// anywhere in a line of a million characters and never split a character.
class EntryTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this first and then runs the test of the same name once for each row. An
    // undone state carries the caret and anchor from just before the edit, a redone state those
    // from just after it, so the same text can appear with different carets in the two lists.
    // setText() leaves the caret at the end, which is where rows without a cursorOp start.
    void shouldUndoAndRedoBackToEachState_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<QList<State>>("undone"); // after each undo, the newest step first
        QTest::addColumn<QList<State>>("redone"); // after each redo

        QTest::newRow("one replacement") << u"hello"_s << QList<Edit>{replaceOp(0, 5, u"bye"_s)}
                                         << QList<State>{{u"hello"_s, 5, 5}} << QList<State>{{u"bye"_s, 3, 3}};
        QTest::newRow("an insertion in the middle")
            << u"abc"_s << QList<Edit>{cursorOp(1), replaceOp(1, 1, u"XY"_s)} << QList<State>{{u"abc"_s, 1, 1}}
            << QList<State>{{u"aXYbc"_s, 3, 3}};
        // The edits go "1bc" with the caret at 1, "1bc22" at 5, then "122" at 1. Undoing gives
        // back the caret each edit started from: 5, then 1, then 3.
        QTest::newRow("steps undone newest first")
            << u"abc"_s << QList<Edit>{replaceOp(0, 1, u"1"_s), replaceOp(3, 3, u"22"_s), replaceOp(1, 3, QString())}
            << QList<State>{{u"1bc22"_s, 5, 5}, {u"1bc"_s, 1, 1}, {u"abc"_s, 3, 3}}
            << QList<State>{{u"1bc"_s, 1, 1}, {u"1bc22"_s, 5, 5}, {u"122"_s, 1, 1}};
        QTest::newRow("typing in a row is one step")
            << u"ab"_s << QList<Edit>{typeOp(u"cde"_s)} << QList<State>{{u"ab"_s, 2, 2}}
            << QList<State>{{u"abcde"_s, 5, 5}};
        // The caret ends where it was, at 3, so the second character is adjacent to the first. The
        // move itself must split the step, not just a change of position.
        QTest::newRow("a caret move between typed characters splits the step")
            << u"ab"_s << QList<Edit>{typeOp(u"c"_s), cursorOp(0), cursorOp(3), typeOp(u"d"_s)}
            << QList<State>{{u"abc"_s, 3, 3}, {u"ab"_s, 2, 2}} << QList<State>{{u"abc"_s, 3, 3}, {u"abcd"_s, 4, 4}};
        QTest::newRow("a closed step is not added to")
            << u"ab"_s << QList<Edit>{typeOp(u"c"_s), closeOp(), typeOp(u"d"_s)}
            << QList<State>{{u"abc"_s, 3, 3}, {u"ab"_s, 2, 2}} << QList<State>{{u"abc"_s, 3, 3}, {u"abcd"_s, 4, 4}};
        // The edit goes in through replace() at 0 without a caret move before it. Both edits are
        // of the Typing kind, so the distance from the last one, which ended at 4, is what has to
        // keep them apart.
        QTest::newRow("typing elsewhere is a step of its own")
            << u"abc"_s << QList<Edit>{typeOp(u"x"_s), replaceOp(0, 0, u"y"_s, Kind::Typing)}
            << QList<State>{{u"abcx"_s, 4, 4}, {u"abc"_s, 3, 3}} << QList<State>{{u"abcx"_s, 4, 4}, {u"yabcx"_s, 1, 1}};
        QTest::newRow("backspaces in a row are one step")
            << u"abcd"_s << QList<Edit>{backspaceOp(), backspaceOp()} << QList<State>{{u"abcd"_s, 4, 4}}
            << QList<State>{{u"ab"_s, 2, 2}};
        QTest::newRow("deletes in a row are one step")
            << u"abcd"_s << QList<Edit>{cursorOp(0), deleteOp(), deleteOp()} << QList<State>{{u"abcd"_s, 0, 0}}
            << QList<State>{{u"cd"_s, 0, 0}};
        QTest::newRow("typing then deleting are two steps")
            << u"ab"_s << QList<Edit>{typeOp(u"c"_s), backspaceOp(), backspaceOp()}
            << QList<State>{{u"abc"_s, 3, 3}, {u"ab"_s, 2, 2}} << QList<State>{{u"abc"_s, 3, 3}, {u"a"_s, 1, 1}};
        QTest::newRow("a replaced selection comes back selected")
            << u"hello world"_s << QList<Edit>{selectOp(6, 11), overSelectionOp(u"there"_s)}
            << QList<State>{{u"hello world"_s, 11, 6}} << QList<State>{{u"hello there"_s, 11, 11}};
        QTest::newRow("a backward selection comes back backward")
            << u"hello world"_s << QList<Edit>{selectOp(11, 6), overSelectionOp(QString())}
            << QList<State>{{u"hello world"_s, 6, 11}} << QList<State>{{u"hello "_s, 6, 6}};
        // The first character replaces "bc" and the second goes in behind it, giving "axd" and
        // then "axyd". One undo must take back both and restore the backward selection, caret 1
        // and anchor 3.
        QTest::newRow("typing over a selection is one step")
            << u"abcd"_s << QList<Edit>{selectOp(3, 1), typeOp(u"xy"_s)} << QList<State>{{u"abcd"_s, 1, 3}}
            << QList<State>{{u"axyd"_s, 3, 3}};
        QTest::newRow("a new edit after an undo drops what could be redone")
            << u"ab"_s << QList<Edit>{replaceOp(2, 2, u"c"_s), undoOp(), replaceOp(0, 0, u"x"_s)}
            << QList<State>{{u"ab"_s, 2, 2}} << QList<State>{{u"xab"_s, 1, 1}};
        QTest::newRow("surrogate pairs and marks")
            << u"a\U0001F600b"_s << QList<Edit>{replaceOp(1, 3, u"e\u0301"_s), typeOp(u"\U0001F44D"_s)}
            << QList<State>{{u"ae\u0301b"_s, 3, 3}, {u"a\U0001F600b"_s, 4, 4}}
            << QList<State>{{u"ae\u0301b"_s, 3, 3}, {u"ae\u0301\U0001F44Db"_s, 5, 5}};
        // Halves of a pair that come apart or together are still undone exactly,
        // and the caret never rests between the two.
        QTest::newRow("halves of a pair typed apart")
            << u"\xD83D"_s << QList<Edit>{typeOp(u"\xDE00"_s)} << QList<State>{{u"\xD83D"_s, 1, 1}}
            << QList<State>{{u"\U0001F600"_s, 2, 2}};
        // The typed half goes in at 1, which would leave the caret at 2, between the halves that
        // now form a pair. It is expected at 3, after the whole pair.
        QTest::newRow("a first half typed before a second")
            << u"a\xDE00"_s << QList<Edit>{cursorOp(1), typeOp(u"\xD83D"_s)} << QList<State>{{u"a\xDE00"_s, 1, 1}}
            << QList<State>{{u"a\U0001F600"_s, 3, 3}};
        // Removing the "x" puts the halves side by side with the caret at 1 between them, so it is
        // expected to go on to 2. After the undo the halves are apart again and the selection is
        // back at 1 to 2.
        QTest::newRow("a deletion that joins halves of a pair")
            << u"\xD83Dx\xDE00"_s << QList<Edit>{selectOp(1, 2), overSelectionOp(QString())}
            << QList<State>{{u"\xD83Dx\xDE00"_s, 2, 1}} << QList<State>{{u"\U0001F600"_s, 2, 2}};
        // The target 15 is counted in the text before the move. Taking out the six units of "hello
        // " shifts it to 9, where they go in again, so the selection ends as 9 to 15.
        QTest::newRow("a selection moved on is one step, selected where it went")
            << u"hello big world"_s << QList<Edit>{selectOp(0, 6), moveOp(15)}
            << QList<State>{{u"hello big world"_s, 6, 0}} << QList<State>{{u"big worldhello "_s, 15, 9}};
        QTest::newRow("a backward selection moved back comes back backward")
            << u"hello big world"_s << QList<Edit>{selectOp(15, 10), moveOp(6)}
            << QList<State>{{u"hello big world"_s, 10, 15}} << QList<State>{{u"hello worldbig "_s, 11, 6}};
        // Both edges of the selection count as inside it: dropping at 6 or at 9 would put the text
        // back where it was. No step may be recorded for that, so both lists are empty.
        QTest::newRow("a selection moved within itself stays, no step")
            << u"hello big world"_s << QList<Edit>{selectOp(6, 9), moveOp(7), moveOp(9), moveOp(6)} << QList<State>{}
            << QList<State>{};
        // The moved "a" stays selected at 3 to 4, and the typed "e" replaces it. The text "abcd"
        // shows both views of a state: caret 1 and anchor 0 before the move, but 4 and 4 right
        // after the typing.
        QTest::newRow("typing over a moved selection is a step of its own")
            << u"ab"_s << QList<Edit>{typeOp(u"cd"_s), selectOp(0, 1), moveOp(4), typeOp(u"e"_s)}
            << QList<State>{{u"bcda"_s, 4, 3}, {u"abcd"_s, 1, 0}, {u"ab"_s, 2, 2}}
            << QList<State>{{u"abcd"_s, 4, 4}, {u"bcda"_s, 4, 3}, {u"bcde"_s, 4, 4}};
        // Position 5 is between the halves of the second pair, so the target becomes 4. Less the
        // two units taken out before it, the pair goes in at 2 and ends selected as 2 to 4.
        QTest::newRow("a surrogate pair moved whole, never into another")
            << u"a\U0001F600b\U0001F44D"_s << QList<Edit>{selectOp(1, 3), moveOp(5)}
            << QList<State>{{u"a\U0001F600b\U0001F44D"_s, 3, 1}} << QList<State>{{u"ab\U0001F600\U0001F44D"_s, 4, 2}};
    }

    void shouldUndoAndRedoBackToEachState()
    {
        QFETCH(QString, start);
        QFETCH(QList<Edit>, edits);
        QFETCH(QList<State>, undone);
        QFETCH(QList<State>, redone);

        EntryText text;
        text.setText(start);
        // Setting the text is not an edit that can be undone. Without this, each row would show
        // one undone state too many.
        QVERIFY(!text.canUndo());
        for (const Edit &edit : std::as_const(edits))
            run(text, edit);
        // Taken before any undo, to be compared once everything has been redone. A row that makes
        // steps must therefore end with an edit: a caret move after it belongs to no step and
        // would not be redone.
        const State last = stateOf(text);
        QVERIFY(!text.canRedo());

        const auto [actualUndone, actualRedone] = undoAndRedoAll(text);
        QCOMPARE(actualUndone, undone);
        QCOMPARE(actualRedone, redone);
        QCOMPARE(stateOf(text), last);
    }

    void shouldTellWhatEachEditUndoAndRedoChanged()
    {
        EntryText text;
        text.setText(u"hello world"_s);
        text.select(0, 5);
        const EntryText::Change edit = text.replaceSelection(u"bye"_s);
        QCOMPARE(edit.position, 0);
        QCOMPARE(edit.removed, u"hello"_s);
        QCOMPARE(edit.inserted, u"bye"_s);
        // oldCursor is the caret from before the change, here the end of the selection 0 to 5. For
        // the undo below it is 3, the caret after "bye".
        QCOMPARE(edit.oldCursor, 5);
        QVERIFY(edit.hadSelection);

        const QList<EntryText::Change> undone = text.undo();
        QCOMPARE(undone.size(), 1);
        const EntryText::Change &undo = undone.first();
        QCOMPARE(undo.position, 0);
        QCOMPARE(undo.removed, u"bye"_s);
        QCOMPARE(undo.inserted, u"hello"_s);
        QCOMPARE(undo.oldCursor, 3);
        QVERIFY(!undo.hadSelection);

        const QList<EntryText::Change> redone = text.redo();
        QCOMPARE(redone.size(), 1);
        const EntryText::Change &redo = redone.first();
        QCOMPARE(redo.position, 0);
        QCOMPARE(redo.removed, u"hello"_s);
        QCOMPARE(redo.inserted, u"bye"_s);
        // The undo brought the selection of "hello" back, so this time there is one to replace.
        // The undo itself started from a plain caret and reported none.
        QVERIFY(redo.hadSelection);

        // A move is two edits, and its undo the two undone, the last first.
        text.select(0, 4);
        // Reduces each change to position, removed and inserted text, so that a whole list can be
        // compared at once.
        const auto edits = [](const QList<EntryText::Change> &changes) {
            QList<std::tuple<qsizetype, QString, QString>> made;
            for (const EntryText::Change &change : changes)
                made << std::tuple{change.position, change.removed, change.inserted};
            return made;
        };
        using Made = QList<std::tuple<qsizetype, QString, QString>>;
        // The text is "bye world" and the target 9 is its end. The second change is reported at 5,
        // because its position counts in the text left after the four units were taken out. The
        // extra parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(edits(text.moveSelection(9)), (Made{{0, u"bye "_s, {}}, {5, {}, u"bye "_s}}));
        QCOMPARE(edits(text.undo()), (Made{{5, u"bye "_s, {}}, {0, {}, u"bye "_s}}));
        QCOMPARE(edits(text.redo()), (Made{{0, u"bye "_s, {}}, {5, {}, u"bye "_s}}));
        QCOMPARE(text.text(), u"worldbye "_s);

        // Setting the text reports the whole old line as removed, yet clears the history in both
        // directions.
        const EntryText::Change set = text.setText(u"new"_s);
        QCOMPARE(set.position, 0);
        QCOMPARE(set.removed, u"worldbye "_s);
        QCOMPARE(set.inserted, u"new"_s);
        QVERIFY(!text.canUndo());
        QVERIFY(!text.canRedo());
        QCOMPARE(stateOf(text), (State{u"new"_s, 3, 3}));
    }

    // Many edits anywhere in the line, each a step: undoing them all walks
    // back through every state, redoing them all walks forward again.
    void shouldWalkBackAndForthThroughManyEdits()
    {
        // The fixed seed gives the same numbers on each run, so a failure can be repeated.
        QRandomGenerator random(20261222);
        EntryText text;
        text.setText(u"The quick brown fox jumps over the lazy dog"_s);
        QList<State> before;
        QList<State> after;
        for (int i = 0; i < 300; ++i) {
            // bounded() leaves out its upper limit, so the 1 added lets the end of the text be
            // chosen too.
            const qsizetype a = random.bounded(int(text.size()) + 1);
            const qsizetype b = random.bounded(int(text.size()) + 1);
            // Zero to five copies of one letter. With a equal to b and no copies the edit would
            // change nothing, and before and after would then count a step that may not exist; the
            // added letter rules that out.
            QString inserted(random.bounded(6), QChar(u'a' + random.bounded(26)));
            // Never an edit that changes nothing.
            if (inserted == text.text().mid(std::min(a, b), std::abs(a - b)))
                inserted += u'q';
            // a may be greater than b, so backward selections occur as well. The selection is set
            // even when replace() does the edit, and the recorded state before it must come back
            // on undo either way.
            text.select(a, b);
            before << stateOf(text);
            if (random.bounded(2))
                text.replaceSelection(inserted);
            else
                text.replace(std::min(a, b), std::max(a, b), inserted);
            after << stateOf(text);
            QCOMPARE(text.cursor(), std::min(a, b) + inserted.size());
            QVERIFY(!text.hasSelection());
        }
        // The states were noted oldest first, while undoing gives the newest first.
        std::reverse(before.begin(), before.end());
        const auto [undone, redone] = undoAndRedoAll(text);
        QCOMPARE(undone, before);
        QCOMPARE(redone, after);
    }

    // Whole-line replacements of half a million characters each: only the
    // newest steps that fit in the bound are kept, each still undoes to
    // exactly the text before it, and the memory held stays bounded.
    void shouldKeepOnlyTheNewestStepsThatFitTheBound()
    {
        constexpr int edits = 100;
        // The line after edit i; a fresh string every time, so no step shares
        // another's memory.
        const auto lineAfter = [](int i) { return QString(512 * 1024, QChar(u'A' + i % 26)) + QString::number(i); };
        const qint64 rssBefore = ChatTesting::statusKb("VmRSS");
        EntryText text;
        text.setText(lineAfter(0));
        for (int i = 1; i <= edits; ++i)
            text.replace(0, text.size(), lineAfter(i));
        // Read before the undo loop, so that the growth measured comes from the edits alone.
        const qint64 rssAfter = ChatTesting::statusKb("VmRSS");

        int kept = 0;
        qsizetype characters = 0;
        while (text.canUndo()) {
            QVERIFY2(kept < edits, "more steps than edits");
            // An undo swaps removed and inserted, but their sum is the same as for the edit. The
            // total is thus what the kept steps hold.
            for (const EntryText::Change &change : text.undo())
                characters += change.removed.size() + change.inserted.size();
            ++kept;
            // After kept undos the line must be the one from that many edits earlier: with 100
            // edits, the third undo gives lineAfter(97). A dropped step in the middle of the
            // history would show here.
            QCOMPARE(text.text(), lineAfter(edits - kept));
        }
        QVERIFY2(kept >= 1, "the newest step was dropped too");
        QVERIFY2(characters <= EntryText::MaxUndoCharacters, qPrintable(QString::number(characters)));
        // Each step holds about a million characters: at least two fit.
        QVERIFY2(kept >= 2, qPrintable(QString::number(kept)));
        while (text.canRedo())
            text.redo();
        QCOMPARE(text.text(), lineAfter(edits));

        if (ChatTesting::MemoryIsMeasurable && rssBefore > 0 && rssAfter > 0) {
            // Kept whole, the steps would hold 200 MiB; the bound is 8 MiB.
            const qint64 grownKb = rssAfter - rssBefore;
            // The limit of 64 MiB lies well above the bound and well below what unbounded steps
            // would hold, which leaves room for the line itself and for the allocator.
            QVERIFY2(grownKb < 64 * 1024, qPrintable(QString::number(grownKb) + u" kB"_s));
        }
    }

    // A step larger than the whole bound cannot be kept; the steps before it
    // must go with it, for they no longer undo against the text it left.
    void shouldDropOlderStepsWithAStepTooLargeToKeep()
    {
        EntryText text;
        text.setText(u"abc"_s);
        text.replace(3, 3, u"def"_s);
        text.replace(0, 1, u"X"_s);
        // The text alone fills the bound. With the one character it replaces, the step holds
        // MaxUndoCharacters + 1 and cannot fit.
        const QString huge(EntryText::MaxUndoCharacters, u'h');
        text.replace(1, 2, huge);
        const QString afterHuge = text.text();
        text.replace(0, 0, u"<"_s);

        QList<QString> undone;
        // The cap is above the four undos possible here, so a history that is too long still shows
        // as a mismatch below.
        while (text.canUndo() && undone.size() < 10) {
            text.undo();
            undone << text.text();
        }
        const QList<QString> history{afterHuge, u"Xbcdef"_s, u"abcdef"_s, u"abc"_s};
        QVERIFY(!undone.isEmpty());
        // Any unbroken run from the newest step back is accepted, since how many steps survive is
        // not fixed here. Going from afterHuge straight to "abcdef" would fail, because that skips
        // a step.
        QCOMPARE(undone, history.mid(0, undone.size()));
    }

    // Positions count code units, while the steps go by whole characters as a reader sees them. At
    // either end a step that cannot move gives back the position it was given.
    void shouldStepOverWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");

        QTest::newRow("letters") << u"abc"_s << 1 << 2 << 0;
        QTest::newRow("at the start") << u"abc"_s << 0 << 1 << 0;
        QTest::newRow("at the end") << u"abc"_s << 3 << 3 << 2;
        QTest::newRow("before a surrogate pair") << u"a\U0001F600b"_s << 1 << 3 << 0;
        QTest::newRow("after a surrogate pair") << u"a\U0001F600b"_s << 3 << 4 << 1;
        QTest::newRow("before a letter with a mark") << u"xe\u0301y"_s << 1 << 3 << 0;
        QTest::newRow("after a letter with a mark") << u"xe\u0301y"_s << 3 << 4 << 1;
        QTest::newRow("a letter with two marks") << u"e\u0301\u0302x"_s << 0 << 3 << 0;
        QTest::newRow("a pair with a modifier pair") << u"\U0001F44D\U0001F3FDx"_s << 0 << 4 << 0;
        // The flag takes four units, 1 to 5, so one step back from the end passes both pairs and
        // lands at 1, not at 3.
        QTest::newRow("a flag of two pairs") << u"x\U0001F1E9\U0001F1EA"_s << 5 << 5 << 1;
        QTest::newRow("a syllable of three jamo") << u"\u1100\u1161\u11A8a"_s << 0 << 3 << 0;
        QTest::newRow("cr lf") << u"a\r\nb"_s << 1 << 3 << 0;
    }

    void shouldStepOverWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, next);
        QFETCH(int, previous);

        EntryText entry;
        entry.setText(text);
        QCOMPARE(entry.nextCharacter(position), next);
        QCOMPARE(entry.previousCharacter(position), previous);
    }

    // Anywhere in a long line, the steps are those a finder reading the
    // whole text finds: the window they are looked for in never shows.
    void shouldFindTheSameCharactersAnywhereInALongLine_data()
    {
        QTest::addColumn<QString>("pattern");

        QTest::newRow("surrogate pairs") << u"\U0001F600"_s;
        QTest::newRow("letters with marks") << u"e\u0301\u0302"_s;
        QTest::newRow("mixed") << u"ab\U0001F600 e\u0301\U0001F1E9\U0001F1EA\r\n\u05E9\u05C1x"_s;
        // Flags pair up from the start of their run, however far back it is.
        QTest::newRow("runs of flags after emoji") << u"\U0001F600"_s + u"\U0001F1E9\U0001F1EA"_s.repeated(41);
    }

    void shouldFindTheSameCharactersAnywhereInALongLine()
    {
        QFETCH(QString, pattern);
        const QString line = repeated(pattern, EntryText::MaxUndoCharacters / 4);
        EntryText text;
        text.setText(line);
        // The three stretches lie at the start, across the middle and up to the end of the line. A
        // stretch may begin inside a character, so the walks start from the first and last
        // boundaries found, not from its edges.
        for (const qsizetype from : {qsizetype(0), line.size() / 2 - 5000, line.size() - 10000}) {
            const qsizetype to = from + 10000;
            const QList<qsizetype> expected = graphemeBoundaries(line, from, to);
            QList<qsizetype> forward;
            for (qsizetype p = expected.first(); p < to;) {
                forward << p;
                const qsizetype next = text.nextCharacter(p);
                // A step that does not advance fails here, and would otherwise keep the walk on
                // the same position for ever.
                QVERIFY2(next > p || p == line.size(), qPrintable(QString::number(p)));
                p = next > p ? next : to;
            }
            QCOMPARE(forward, expected);
            QList<qsizetype> backward;
            for (qsizetype p = expected.last(); p >= from;) {
                backward.prepend(p);
                const qsizetype previous = text.previousCharacter(p);
                QVERIFY2(previous < p || p == 0, qPrintable(QString::number(p)));
                // At 0 there is nothing before, so previousCharacter() stays there. Setting p to
                // from - 1 then ends the loop.
                p = previous < p ? previous : from - 1;
            }
            QCOMPARE(backward, expected);
        }
    }

    void shouldNeverPutTheCaretInsideASurrogatePair()
    {
        EntryText text;
        // The line is nothing but pairs, so each odd position is between two halves.
        text.setText(repeated(u"\U0001F600"_s, 1024 * 1024));
        for (const qsizetype odd : {qsizetype(1), qsizetype(3), text.size() / 2 + 1, text.size() - 1}) {
            text.setCursor(odd);
            QVERIFY2(!insidePair(text.text(), text.cursor()), qPrintable(QString::number(odd)));
            // A position inside a pair goes back to the pair's start, so 3 becomes 2. This differs
            // from the caret after an edit that joins two halves, which goes on past the pair.
            QCOMPARE(text.cursor(), odd - 1);
            text.select(odd, odd + 2);
            QVERIFY(!insidePair(text.text(), text.anchor()));
            QCOMPARE(text.onCharacterStart(odd), odd - 1);
        }
        // Positions outside the text are brought to its nearer end.
        text.setCursor(-5);
        QCOMPARE(text.cursor(), 0);
        text.setCursor(text.size() + 5);
        QCOMPARE(text.cursor(), text.size());
    }

    // The next start is the end of the text when no word follows. From the start of a word the
    // previous start is that of the word before, but from inside it is the word's own: 6 gives 0,
    // while 8 gives 6.
    void shouldFindWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("nextStart");
        QTest::addColumn<int>("previousStart");

        QTest::newRow("at the start") << u"hello world"_s << 0 << 6 << 0;
        QTest::newRow("inside the first word") << u"hello world"_s << 3 << 6 << 0;
        QTest::newRow("at the second word") << u"hello world"_s << 6 << 11 << 0;
        QTest::newRow("inside the second word") << u"hello world"_s << 8 << 11 << 6;
        QTest::newRow("at the end") << u"hello world"_s << 11 << 11 << 6;
        QTest::newRow("on a blank") << u"hello world"_s << 5 << 6 << 0;
        QTest::newRow("over two blanks") << u"ab  cd"_s << 0 << 4 << 0;
        QTest::newRow("back over two blanks") << u"ab  cd"_s << 4 << 6 << 0;
        // Position 4 is between the two letters, each a surrogate pair, so it is inside the word
        // that runs from 2 to 6.
        QTest::newRow("a word of letters past the first plane") << u"a \U00010400\U00010428 b"_s << 4 << 7 << 2;
    }

    void shouldFindWords()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, nextStart);
        QFETCH(int, previousStart);

        EntryText entry;
        entry.setText(text);
        QCOMPARE(entry.nextWordStart(position), nextStart);
        QCOMPARE(entry.previousWordStart(position), previousStart);
    }

    // Far into a long line, a word is found where it is, not where the
    // window it was looked for in would put it.
    void shouldFindWordsFarIntoALongLine()
    {
        const QString pattern = u"abc de "_s; // words at 0 and 4 of every seven
        EntryText text;
        text.setText(repeated(pattern, 1024 * 1024));
        // The repeats start at 0, 35000, 524286 and 1048530: the start of the line, well into it,
        // around its middle at 524288, and near its end at 1048576.
        for (const qsizetype k : {qsizetype(0), qsizetype(5000), qsizetype(74898), qsizetype(149790)}) {
            const qsizetype at = 7 * k;
            QCOMPARE(text.previousWordStart(at + 2), at);
            QCOMPARE(text.nextWordStart(at + 1), at + 4);
            QCOMPARE(text.nextWordStart(at + 3), at + 4);
            QCOMPARE(text.previousWordStart(at + 5), at + 4);
            // The word before is the "de" of the previous repeat, which starts at 4 of 7 and so 3
            // before this one. The first repeat has none before it.
            if (k > 0)
                QCOMPARE(text.previousWordStart(at), at - 3);
            qsizetype start = -1;
            qsizetype end = -1;
            // The end is just past the last letter, so "abc" gives at and at + 3. Starting from -1
            // shows that both values are really written.
            text.wordAround(at + 1, &start, &end);
            QCOMPARE(start, at);
            QCOMPARE(end, at + 3);
            text.wordAround(at + 5, &start, &end);
            QCOMPARE(start, at + 4);
            QCOMPARE(end, at + 6);
        }
    }

    // A line of a million characters with no blank: a word move still moves,
    // but stops within a bounded distance, and never inside a pair.
    void shouldMoveByWordsAcrossLongRunsWithoutBlanks_data()
    {
        QTest::addColumn<QString>("pattern");

        QTest::newRow("letters") << u"a"_s;
        QTest::newRow("surrogate pairs") << u"\U0001F600"_s;
        QTest::newRow("letters and pairs") << u"x\U00010400"_s;
        QTest::newRow("blanks") << u" "_s;
    }

    void shouldMoveByWordsAcrossLongRunsWithoutBlanks()
    {
        QFETCH(QString, pattern);
        constexpr qsizetype bound = 64 * 1024;
        EntryText text;
        text.setText(repeated(pattern, 1024 * 1024));
        const QString &line = text.text();

        // Each move must advance, which also makes the loop end, and may cover at most 65536
        // units. Crossing the 1048576 units therefore takes at least 16 moves.
        for (qsizetype p = 0; p < line.size();) {
            const qsizetype next = text.nextWordStart(p);
            QVERIFY2(next > p && next - p <= bound, qPrintable(u"%1 -> %2"_s.arg(p).arg(next)));
            QVERIFY2(!insidePair(line, next), qPrintable(QString::number(next)));
            p = next;
        }
        for (qsizetype p = line.size(); p > 0;) {
            const qsizetype previous = text.previousWordStart(p);
            QVERIFY2(previous < p && p - previous <= bound, qPrintable(u"%1 -> %2"_s.arg(p).arg(previous)));
            QVERIFY2(!insidePair(line, previous), qPrintable(QString::number(previous)));
            p = previous;
        }
        qsizetype start = -1;
        qsizetype end = -1;
        // For the line of pairs this odd position is inside a pair, yet the range found must still
        // hold it and end on whole characters. The range may reach one bound to each side, hence
        // twice the bound.
        text.wordAround(line.size() / 2 + 1, &start, &end);
        QVERIFY(start <= line.size() / 2 + 1 && end > line.size() / 2 + 1);
        QVERIFY(end - start <= 2 * bound);
        QVERIFY(!insidePair(line, start) && !insidePair(line, end));
    }
};

// The model needs no widget, so the tests run on a core application without a display. The moc
// output is included below because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(EntryTextTest)
#include "tst_entrytext.moc"
