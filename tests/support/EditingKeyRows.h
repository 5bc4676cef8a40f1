/*
 * Fills the data table of the running Qt test: columns first, then one row per key sequence. A row
 * streams the starting text, cursor and anchor, the keys in the order they are pressed, and then
 * the text, cursor and anchor expected afterwards. A test's data function calls it, and the test
 * itself fetches the values by column name. Positions count UTF-16 units, and cursor equal to
 * anchor means that nothing is selected.
 */
#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QTest>

// The editing keys and what each does to a text with its caret and anchor:
// the same table for the entry line's editor alone and for the entry line in
// a window, where the window's shortcuts must leave the keys to it.
inline void addEditingKeyRows()
{
    using namespace Qt::StringLiterals;
    // The order and types of these columns must match what every row streams below, because Qt
    // Test checks each value against its column.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("afterCursor");
    QTest::addColumn<int>("afterAnchor");

    using K = QList<QKeyCombination>;
    const Qt::KeyboardModifier shift = Qt::ShiftModifier;
    const Qt::KeyboardModifier ctrl = Qt::ControlModifier;
    const QString hello = u"hello world"_s;
    // Four units: the emoji takes 1 and 2, so the caret may stand at 0, 1, 3 and 4 but not at 2,
    // between the halves.
    const QString pair = u"a\U0001F600b"_s;
    // The e at 1 and its combining accent at 2 form one visible letter, so the caret goes from 1
    // straight to 3.
    const QString mark = u"xe\u0301y"_s;
    // Four letters, a blank at 4 and two more letters, seven units in all. Positions rise towards
    // the left on screen.
    const QString hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5"_s;

    QTest::newRow("Right") << u"abc"_s << 1 << 1 << K{Qt::Key_Right} << u"abc"_s << 2 << 2;
    QTest::newRow("Left") << u"abc"_s << 2 << 2 << K{Qt::Key_Left} << u"abc"_s << 1 << 1;
    QTest::newRow("Left at the start") << u"abc"_s << 0 << 0 << K{Qt::Key_Left} << u"abc"_s << 0 << 0;
    QTest::newRow("Right at the end") << u"abc"_s << 3 << 3 << K{Qt::Key_Right} << u"abc"_s << 3 << 3;
    // Shift moves the cursor alone: it goes to 2 while the anchor stays at 1.
    QTest::newRow("Shift+Right") << u"abc"_s << 1 << 1 << K{shift | Qt::Key_Right} << u"abc"_s << 2 << 1;
    QTest::newRow("Shift+Right twice") << u"abc"_s << 1 << 1 << K{shift | Qt::Key_Right, shift | Qt::Key_Right}
                                       << u"abc"_s << 3 << 1;
    QTest::newRow("Shift+Left") << u"abc"_s << 3 << 3 << K{shift | Qt::Key_Left} << u"abc"_s << 2 << 3;
    // The cursor comes back to the anchor at 1, which leaves an empty selection.
    QTest::newRow("Shift+Left back over a selection")
        << u"abc"_s << 2 << 1 << K{shift | Qt::Key_Left} << u"abc"_s << 1 << 1;
    // A word step to the right passes the blank too and ends where the next word starts, at 6
    // rather than 5.
    QTest::newRow("Ctrl+Right") << hello << 0 << 0 << K{ctrl | Qt::Key_Right} << hello << 6 << 6;
    QTest::newRow("Ctrl+Right from inside a word") << hello << 3 << 3 << K{ctrl | Qt::Key_Right} << hello << 6 << 6;
    // With no further word the step ends at the end of the text, 11.
    QTest::newRow("Ctrl+Right from the last word") << hello << 6 << 6 << K{ctrl | Qt::Key_Right} << hello << 11 << 11;
    QTest::newRow("Ctrl+Right over two blanks")
        << u"ab  cd"_s << 0 << 0 << K{ctrl | Qt::Key_Right} << u"ab  cd"_s << 4 << 4;
    QTest::newRow("Ctrl+Left") << hello << 11 << 11 << K{ctrl | Qt::Key_Left} << hello << 6 << 6;
    QTest::newRow("Ctrl+Left from inside a word") << hello << 8 << 8 << K{ctrl | Qt::Key_Left} << hello << 6 << 6;
    QTest::newRow("Ctrl+Left from a word's start") << hello << 6 << 6 << K{ctrl | Qt::Key_Left} << hello << 0 << 0;
    QTest::newRow("Ctrl+Shift+Left") << hello << 11 << 11 << K{ctrl | shift | Qt::Key_Left} << hello << 6 << 11;
    QTest::newRow("Ctrl+Shift+Right") << hello << 0 << 0 << K{ctrl | shift | Qt::Key_Right} << hello << 6 << 0;
    QTest::newRow("Home") << u"abc"_s << 2 << 2 << K{Qt::Key_Home} << u"abc"_s << 0 << 0;
    QTest::newRow("End") << u"abc"_s << 1 << 1 << K{Qt::Key_End} << u"abc"_s << 3 << 3;
    QTest::newRow("Shift+Home") << u"abc"_s << 2 << 2 << K{shift | Qt::Key_Home} << u"abc"_s << 0 << 2;
    QTest::newRow("Shift+End") << u"abc"_s << 1 << 1 << K{shift | Qt::Key_End} << u"abc"_s << 3 << 1;
    QTest::newRow("Home drops the selection") << u"abcd"_s << 3 << 1 << K{Qt::Key_Home} << u"abcd"_s << 0 << 0;
    QTest::newRow("Backspace") << u"abc"_s << 2 << 2 << K{Qt::Key_Backspace} << u"ac"_s << 1 << 1;
    QTest::newRow("Backspace at the start") << u"abc"_s << 0 << 0 << K{Qt::Key_Backspace} << u"abc"_s << 0 << 0;
    // Only the selected "bc" goes, with no further character before it, and the caret ends at the
    // lower edge.
    QTest::newRow("Backspace over a selection") << u"abcd"_s << 3 << 1 << K{Qt::Key_Backspace} << u"ad"_s << 1 << 1;
    QTest::newRow("Delete") << u"abc"_s << 1 << 1 << K{Qt::Key_Delete} << u"ac"_s << 1 << 1;
    QTest::newRow("Delete at the end") << u"abc"_s << 3 << 3 << K{Qt::Key_Delete} << u"abc"_s << 3 << 3;
    // Here the cursor lies before the anchor; the result is the same as for a selection made the
    // other way.
    QTest::newRow("Delete over a selection") << u"abcd"_s << 1 << 3 << K{Qt::Key_Delete} << u"ad"_s << 1 << 1;
    QTest::newRow("Ctrl+Backspace") << hello << 11 << 11 << K{ctrl | Qt::Key_Backspace} << u"hello "_s << 6 << 6;
    // Removes from the word's start at 6 up to the caret at 8, the "wo", and keeps the rest of the
    // word.
    QTest::newRow("Ctrl+Backspace inside a word")
        << hello << 8 << 8 << K{ctrl | Qt::Key_Backspace} << u"hello rld"_s << 6 << 6;
    // A selection takes precedence over the word step: units 2 to 7 go, leaving "he" and "rld".
    QTest::newRow("Ctrl+Backspace over a selection")
        << hello << 8 << 2 << K{ctrl | Qt::Key_Backspace} << u"herld"_s << 2 << 2;
    QTest::newRow("Ctrl+Delete") << hello << 0 << 0 << K{ctrl | Qt::Key_Delete} << u"world"_s << 0 << 0;
    QTest::newRow("Ctrl+Delete inside a word") << hello << 2 << 2 << K{ctrl | Qt::Key_Delete} << u"heworld"_s << 2 << 2;
    // Arrows follow the screen, not the storage order: in this text Right lowers the position and
    // Left raises it.
    QTest::newRow("Right in a text read from the right") << hebrew << 2 << 2 << K{Qt::Key_Right} << hebrew << 1 << 1;
    QTest::newRow("Left in a text read from the right") << hebrew << 2 << 2 << K{Qt::Key_Left} << hebrew << 3 << 3;
    // Going left means going forward here, so the step passes the blank at 4 and ends at the
    // second word, 5.
    QTest::newRow("Ctrl+Left in a text read from the right")
        << hebrew << 0 << 0 << K{ctrl | Qt::Key_Left} << hebrew << 5 << 5;
    QTest::newRow("Ctrl+Right in a text read from the right")
        << hebrew << 5 << 5 << K{ctrl | Qt::Key_Right} << hebrew << 0 << 0;
    QTest::newRow("Ctrl+A") << u"abc"_s << 1 << 1 << K{ctrl | Qt::Key_A} << u"abc"_s << 3 << 0;
    QTest::newRow("typing over a selection") << u"abcd"_s << 1 << 3 << K{Qt::Key_X} << u"axd"_s << 2 << 2;
    // Letters typed without a break form one undo step, so a single Ctrl+Z removes both c and d.
    QTest::newRow("Ctrl+Z after typing in a row")
        << u"ab"_s << 2 << 2 << K{Qt::Key_C, Qt::Key_D, ctrl | Qt::Key_Z} << u"ab"_s << 2 << 2;
    // The caret moves end the first run of typing, so the undo takes back only the d and leaves
    // "abc".
    QTest::newRow("Ctrl+Z after typing split by caret moves")
        << u"ab"_s << 2 << 2 << K{Qt::Key_C, Qt::Key_Left, Qt::Key_Right, Qt::Key_D, ctrl | Qt::Key_Z} << u"abc"_s << 3
        << 3;
    // Replacing the selection and typing on are one step. Undoing it restores the selection as
    // well, with the cursor at 1 and the anchor at 3.
    QTest::newRow("Ctrl+Z after typing over a selection")
        << u"abcd"_s << 1 << 3 << K{Qt::Key_X, Qt::Key_Y, ctrl | Qt::Key_Z} << u"abcd"_s << 1 << 3;
    QTest::newRow("Ctrl+Z after Backspaces in a row")
        << u"abcd"_s << 4 << 4 << K{Qt::Key_Backspace, Qt::Key_Backspace, ctrl | Qt::Key_Z} << u"abcd"_s << 4 << 4;
    QTest::newRow("Ctrl+Z with nothing to undo") << u"abc"_s << 1 << 1 << K{ctrl | Qt::Key_Z} << u"abc"_s << 1 << 1;
    QTest::newRow("Ctrl+Shift+Z") << u"ab"_s << 2 << 2 << K{Qt::Key_C, ctrl | Qt::Key_Z, ctrl | shift | Qt::Key_Z}
                                  << u"abc"_s << 3 << 3;
    QTest::newRow("Right over a surrogate pair") << pair << 1 << 1 << K{Qt::Key_Right} << pair << 3 << 3;
    QTest::newRow("Left over a surrogate pair") << pair << 3 << 3 << K{Qt::Key_Left} << pair << 1 << 1;
    QTest::newRow("Shift+Right over a surrogate pair") << pair << 1 << 1 << K{shift | Qt::Key_Right} << pair << 3 << 1;
    // Both halves must go together; removing one would leave a broken character in the text.
    QTest::newRow("Delete of a surrogate pair") << pair << 1 << 1 << K{Qt::Key_Delete} << u"ab"_s << 1 << 1;
    QTest::newRow("Backspace of a surrogate pair") << pair << 3 << 3 << K{Qt::Key_Backspace} << u"ab"_s << 1 << 1;
    QTest::newRow("Right over a letter with a mark") << mark << 1 << 1 << K{Qt::Key_Right} << mark << 3 << 3;
    QTest::newRow("Left over a letter with a mark") << mark << 3 << 3 << K{Qt::Key_Left} << mark << 1 << 1;
    QTest::newRow("Delete of a letter with a mark") << mark << 1 << 1 << K{Qt::Key_Delete} << u"xy"_s << 1 << 1;
}
