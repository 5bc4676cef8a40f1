/*
 * Feeds made-up chat text to a fresh LogStore in each test and compares what it keeps, text(),
 * with what it shows, shownText() and shownLine(). QtTest runs the private slots; a slot whose
 * name ends in _data runs first and fills the table from which its partner fetches one row at a
 * time. Most tables hold a list of arrivals, since a character, a line end or a direction mark may
 * be spread over several appends. Places on screen are counted from shownBase(), which moves
 * forward as old lines are dropped, so the tests add their offsets to it.
 */
#include <QTest>

#include "app/controls/log/GraphemeLimit.h"
#include "app/controls/log/LogStore.h"

using namespace Qt::StringLiterals;

// What the chat log keeps and how it shows, without a window: it keeps
// exactly what was appended, shows every kind of line end as a line break,
// shows control characters as their pictures, cuts endless lines on screen,
// bounds what one character shows, and keeps only the newest lines past its
// caps.
class LogStoreTest : public QObject
{
    Q_OBJECT

private:
    // Asks for the lines one by one, while shownText() asks for a range. Tests that compare both
    // with the same expected value also prove that the two ways of reading agree.
    static QStringList shownLines(const LogStore &store)
    {
        QStringList lines;
        for (qsizetype i = 0; i < store.lineCount(); ++i)
            lines << store.shownLine(i);
        return lines;
    }

    static int longestShownLine(const LogStore &store)
    {
        // This has to be the type shownLineLength() returns, because std::max deduces a single
        // type from both arguments.
        int longest = 0;
        for (qsizetype i = 0; i < store.lineCount(); ++i)
            longest = std::max(longest, store.shownLineLength(i));
        return longest;
    }

    // The whole shown text as a screen reader reads it.
    static QString shownText(const LogStore &store) { return store.shownText(store.shownBase(), store.shownEnd()); }

private slots:
    void shouldShowEveryLineEndAsALineBreak_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QStringList>("lines");

        // A store with nothing in it still has one line, the empty open one. For the same reason,
        // text that ends with a line end gives a last empty line in the rows below.
        QTest::newRow("nothing") << QStringList{} << QStringList{""};
        QTest::newRow("cr lf") << QStringList{"<A>one\r\n<A>two\r\n"} << QStringList{"<A>one", "<A>two", ""};
        QTest::newRow("lone lf") << QStringList{"one\ntwo\n"} << QStringList{"one", "two", ""};
        QTest::newRow("lone cr") << QStringList{"one\rtwo\r"} << QStringList{"one", "two", ""};
        // A CR at the end of an append already breaks the line, so an LF that opens the next
        // append must be taken as the rest of that break and add no second one.
        QTest::newRow("cr lf split over two arrivals") << QStringList{"one\r", "\ntwo"} << QStringList{"one", "two"};
        QTest::newRow("lf cr is two breaks") << QStringList{"one\n\rtwo"} << QStringList{"one", "", "two"};
        // Only the CR right before the LF pairs with it: the first CR ends "a", the second CR and
        // the LF together end an empty line, and "b" follows.
        QTest::newRow("cr cr lf is two breaks") << QStringList{"a\r", "\r", "\nb"} << QStringList{"a", "", "b"};
        // CR LF, CR LF, LF and CR make four breaks, so five empty lines. The LF in the second
        // arrival follows an LF, not a CR, and counts by itself.
        QTest::newRow("empty lines") << QStringList{"\r\n\r\n", "\n", "\r"} << QStringList{"", "", "", "", ""};
        QTest::newRow("unicode line and paragraph separators")
            << QStringList{QStringLiteral(u"a\u2028b\u2029c")} << QStringList{"a", "b", "c"};
        // The end of an append is no line end: text that comes without one stays open and the next
        // arrival continues it.
        QTest::newRow("greeting runs into the next line")
            << QStringList{"USER", "<Guest>hi\r\n"} << QStringList{"USER<Guest>hi", ""};
    }

    void shouldShowEveryLineEndAsALineBreak()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, lines);
        LogStore store;
        for (const QString &arrival : std::as_const(arrivals))
            store.append(arrival);
        QCOMPARE(shownLines(store), lines);
        QCOMPARE(shownText(store), lines.join(QLatin1Char('\n')));
        // The line ends are turned into breaks only for showing. The kept text must still hold
        // each CR and LF as it came.
        QCOMPARE(store.text(), arrivals.join(QString()));
    }

    void shouldKeepAndShowTextAsItsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("html") << QStringLiteral("<b>bold</b> <i>x</i> &amp; <br> <img src=x>")
                              << QStringLiteral("<b>bold</b> <i>x</i> &amp; <br> <img src=x>");
        QTest::newRow("rich text header") << QStringLiteral("<!DOCTYPE html><html><body><h1>T</h1>")
                                          << QStringLiteral("<!DOCTYPE html><html><body><h1>T</h1>");
        // The length is given as 3 so that the NUL in the middle is part of the string and does
        // not end it.
        QTest::newRow("nul shows as a visible symbol")
            << QStringView(u"a\0b", 3).toString() << QStringLiteral(u"a\u2400b");
        // A control character shows as U+2400 plus its own code, so 0x1b becomes U+241B. Delete
        // lies outside that run and has its own picture, U+2421, and a tab stays a tab.
        QTest::newRow("controls, delete and tab")
            << QStringLiteral(u"\x01\x1b[31m\x7f\tx") << QStringLiteral(u"\u2401\u241b[31m\u2421\tx");
        // QTextDocument uses these code points itself, for the edges of frames and for embedded
        // objects. If they came through from chat text they could be taken for structure, so each
        // shows as U+FFFD.
        QTest::newRow("the document's own marks")
            << QStringLiteral(u"\ufdd0\ufdd1\ufffc") << QStringLiteral(u"\ufffd\ufffd\ufffd");
        // Letters and accents stay as they are, but the override U+202E is still open at the end
        // of the append, so a closing U+202C is shown after it.
        QTest::newRow("right-to-left and combining")
            << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd e\u0301\u0302 \u202etxt")
            << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd e\u0301\u0302 \u202etxt\u202c");
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600\U0001F44D\U0001F3FD")
                               << QString::fromUcs4(U"\U0001F600\U0001F44D\U0001F3FD");
    }

    void shouldKeepAndShowTextAsItsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        LogStore store;
        store.append(text);
        QCOMPARE(store.text(), text);
        QCOMPARE(shownLines(store), QStringList{shown});
    }

    // The rows follow one scheme. The first append on a line gets closing marks for what it left
    // open; once a line holds something that can turn text round, each later append on it is
    // wrapped in U+2068 and U+2069, up to a limit. A line end closes everything by itself, so no
    // closing marks are shown before it.
    void shouldKeepEachAppendsDirectionMarksToItself_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("an override left open")
            << QStringList{u"\u202etxt"_s, u"<Guest>hi\r\n"_s} << QStringList{u"\u202etxt\u202c\u2068<Guest>hi"_s, ""};
        QTest::newRow("an isolate left open")
            << QStringList{u"\u2067abc"_s, u"<Guest>hi"_s} << QStringList{u"\u2067abc\u2069\u2068<Guest>hi\u2069"_s};
        // Closing marks go in the reverse order of opening: U+202C for the inner embedding, then
        // U+2069 for the outer isolate. The other way round, the U+2069 would end both and leave
        // the U+202C stray.
        QTest::newRow("nested, closed innermost first")
            << QStringList{u"\u2066a\u202bb"_s, u"c"_s} << QStringList{u"\u2066a\u202bb\u202c\u2069\u2068c\u2069"_s};
        // After U+2069 nothing is open any more, not even the embedding begun inside the isolate,
        // so "c" is followed by no added closing mark.
        QTest::newRow("an isolate's close closes what is inside it")
            << QStringList{u"\u2066a\u202bb\u2069c"_s, u"d"_s} << QStringList{u"\u2066a\u202bb\u2069c\u2068d\u2069"_s};
        // Even though nothing is left open, the line holds direction marks, so the next append is
        // still isolated.
        QTest::newRow("closed by the sender itself")
            << QStringList{u"\u202ex\u202c"_s, u"y"_s} << QStringList{u"\u202ex\u202c\u2068y\u2069"_s};
        QTest::newRow("a stray close closes nothing")
            << QStringList{u"\u202cx\u2069"_s, u"y"_s} << QStringList{u"\u202cx\u2069\u2068y\u2069"_s};
        // The override belongs to the first line only. "y" and "z" share a line on which nothing
        // turns text round, so they join without marks.
        QTest::newRow("a line end closes everything")
            << QStringList{u"\u202ex\r\ny"_s, u"z"_s} << QStringList{u"\u202ex"_s, u"yz"_s};
        QTest::newRow("each append on its own")
            << QStringList{u"\u202ea"_s, u"\u202db"_s, u"c"_s}
            << QStringList{u"\u202ea\u202c\u2068\u202db\u202c\u2069\u2068c\u2069"_s};
        QTest::newRow("right-to-left letters, then ours")
            << QStringList{u"\u05e9\u05dc"_s, u"<G>hi\r\n"_s} << QStringList{u"\u05e9\u05dc\u2068<G>hi"_s, ""};
        // The Hebrew letter comes after 27 other characters, so a search that looks only at the
        // beginning of an append would miss it. The next row does the same with a letter from a
        // far higher range.
        QTest::newRow("right-to-left letters after a long run of others")
            << QStringList{u"abcdefghijklmnopqrstuvwxyz \u05e9"_s, u"<G>hi"_s}
            << QStringList{u"abcdefghijklmnopqrstuvwxyz \u05e9\u2068<G>hi\u2069"_s};
        QTest::newRow("an Arabic presentation form after a long run of others")
            << QStringList{u"abcdefghijklmnopqrstuvwxyz \ufb50"_s, u"<G>hi"_s}
            << QStringList{u"abcdefghijklmnopqrstuvwxyz \ufb50\u2068<G>hi\u2069"_s};
        QTest::newRow("ours, then right-to-left letters")
            << QStringList{u"USER"_s, u"\u05e9\u05dc\r\n"_s} << QStringList{u"USER\u2068\u05e9\u05dc"_s, ""};
        QTest::newRow("nothing that turns text round: no marks")
            << QStringList{u"USER"_s, u"<G>hi"_s, u"\r\n"_s} << QStringList{u"USER<G>hi"_s, ""};
        // The second arrival puts nothing on the old line before ending it, so no empty isolate
        // may appear there.
        QTest::newRow("a line end first isolates nothing")
            << QStringList{u"\u05e9"_s, u"\r\nx"_s} << QStringList{u"\u05e9"_s, u"x"_s};
        // Of the 1000 appends the first stands bare, the next MostIsolatedAppends are wrapped, and
        // the remaining 999 - MostIsolatedAppends follow without marks. The limit keeps the added
        // marks from growing with the number of appends.
        QTest::newRow("a line of a great many appends isolates the first of them")
            << QStringList(1000, u"\u05e9"_s)
            << QStringList{u"\u05e9"_s + u"\u2068\u05e9\u2069"_s.repeated(LogStore::MostIsolatedAppends)
                           + QString(999 - LogStore::MostIsolatedAppends, QChar(0x05e9))};
    }

    void shouldKeepEachAppendsDirectionMarksToItself()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, lines);
        LogStore store;
        for (const QString &arrival : std::as_const(arrivals))
            store.append(arrival);
        QCOMPARE(shownLines(store), lines);
        QCOMPARE(shownText(store), lines.join(QLatin1Char('\n')));
        // The marks are shown, not kept: the text is as it came.
        QCOMPARE(store.text(), arrivals.join(QString()));
        // Every part of a line with marks is where it belongs.
        const QString all = shownText(store);
        // Reads the tail from every position, including the very end, which gives an empty string.
        // Added marks take up places on screen though they are not in the kept text, so an offset
        // that forgot them would shift the result.
        for (int from = 0; from <= all.size(); ++from)
            QCOMPARE(store.shownText(store.shownBase() + from, store.shownEnd()), all.mid(from));
    }

    // The Unicode bidirectional algorithm nests no deeper than 125 levels. For 200 open overrides,
    // 125 closing marks are therefore shown and no more, and the next append is still isolated
    // after them.
    void shouldBoundTheDepthOfMarksItCloses()
    {
        LogStore store;
        store.append(u"\u202e"_s.repeated(200) + u"x"_s);
        store.append(u"y"_s);
        const QString line = store.shownLine(0);
        QCOMPARE(line.count(QChar(0x202C)), 125);
        QVERIFY(line.endsWith(u"\u202c\u2068y\u2069"_s));
    }

    // Two limits show in the rows. A character shows at most 4 combining marks, and at most 16
    // code points in all, its first one included. Whatever exceeds them is left out on screen but
    // stays in text().
    void shouldBoundWhatOneCharacterShows_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QString>("shown");

        const QString marks = QStringLiteral(u"\u0301\u0302\u0303\u0304");
        const QString thumbsUp = QString::fromUcs4(U"\U0001F44D");
        const QString tag = QString::fromUcs4(U"\U000E0067");
        QTest::newRow("a letter and 9,999 marks")
            << QStringList{u"a"_s + QString(9999, QChar(0x0301))} << u"a"_s + QString(4, QChar(0x0301));
        QTest::newRow("marks at the start of a line")
            << QStringList{QString(10, QChar(0x0301))} << QString(4, QChar(0x0301));
        QTest::newRow("marks on every letter")
            << QStringList{(u"e"_s + marks + marks).repeated(3)} << (u"e"_s + marks).repeated(3);
        // The count goes on across appends: three marks arrive, then four more, of which only one
        // still fits, so "a" shows 3 + 1 marks. The "b" begins a new character and a new count.
        QTest::newRow("marks in arrivals of their own")
            << QStringList{u"a"_s, marks.left(3), marks, u"b"_s} << u"a"_s + marks.left(3) + marks.left(1) + u"b"_s;
        // Variation selectors are nonspacing marks and fall under the limit of 4. The joiners in
        // the next row are format characters, so they are held only by the limit of 16: the letter
        // and 15 of them.
        QTest::newRow("variation selectors")
            << QStringList{u"\u2764"_s + QString(100, QChar(0xFE0F))} << u"\u2764"_s + QString(4, QChar(0xFE0F));
        QTest::newRow("zero width joiners")
            << QStringList{u"a"_s + QString(100, QChar(0x200D))} << u"a"_s + QString(15, QChar(0x200D));
        QTest::newRow("zero width spaces") << QStringList{u"a"_s + QString(100, QChar(0x200B)) + u"b"_s}
                                           << u"a"_s + QString(15, QChar(0x200B)) + u"b"_s;
        // Code points are counted, not UTF-16 units: eight emoji with eight joiners are 16 code
        // points, although they take 24 units.
        QTest::newRow("emoji joined without end")
            << QStringList{(thumbsUp + u"\u200d"_s).repeated(100)} << (thumbsUp + u"\u200d"_s).repeated(8);
        QTest::newRow("skin tones on one hand")
            << QStringList{thumbsUp + QString::fromUcs4(U"\U0001F3FB").repeated(100)}
            << thumbsUp + QString::fromUcs4(U"\U0001F3FB").repeated(15);
        // The split tag must count as one code point once its second half arrives. The flag and 15
        // tags fill the limit, so both halves are left out and neither may show alone.
        QTest::newRow("tags, a pair split between arrivals")
            << QStringList{QString::fromUcs4(U"\U0001F3F4") + tag.repeated(20) + tag.left(1), tag.mid(1) + tag}
            << QString::fromUcs4(U"\U0001F3F4") + tag.repeated(15);
        // Leading consonants join into one syllable without end, so 16 of them use up the limit,
        // and the vowel and final consonant after them are left out too.
        QTest::newRow("jamo of one Hangul syllable")
            << QStringList{QString(100, QChar(0x1100)) + u"\u1161\u11a8"_s} << QString(16, QChar(0x1100));
        QTest::newRow("Thai sara am") << QStringList{u"\u0e01"_s + QString(100, QChar(0x0E33))}
                                      << u"\u0e01"_s + QString(15, QChar(0x0E33));
        QTest::newRow("soft hyphens") << QStringList{u"a"_s + QString(100, QChar(0x00AD))}
                                      << u"a"_s + QString(15, QChar(0x00AD));
        // This limit is per line, not per character. Each "x" brings two marks, so the first
        // MostDirectionMarks / 2 groups show whole and the other letters show without theirs.
        QTest::newRow("direction marks past the line's bound")
            << QStringList{u"\u202bx\u202c"_s.repeated(200)}
            << u"\u202bx\u202c"_s.repeated(GraphemeLimit::MostDirectionMarks / 2)
                   + u"x"_s.repeated(200 - GraphemeLimit::MostDirectionMarks / 2);
        // The line is cut by the characters that arrived, not by the five that show. The rest of
        // the marks go to a second line, where the count starts again and 4 more show.
        QTest::newRow("a line cut in the middle of the marks")
            << QStringList{u"a"_s + QString(LogStore::MaxShownLineLength + 9, QChar(0x0301))}
            << u"a"_s + QString(4, QChar(0x0301)) + u"\n"_s + QString(4, QChar(0x0301));

        // What real text needs shows whole.
        for (const QString &text :
             {u"Tie\u0302\u0301ng Vie\u0323\u0302t"_s, u"\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd"_s,
              u"\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f"_s, u"\u0e19\u0e49\u0e33"_s, u"1\ufe0f\u20e3"_s,
              u"\u1112\u1161\u11ab\u1100\u116e\u11a8\u110b\u1165"_s,
              QString::fromUcs4(U"\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467\U0001F3FB"
                                U"\u200D\U0001F466\U0001F3FB"),
              QString::fromUcs4(U"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")})
            QTest::addRow("shown whole: %s", qPrintable(text)) << QStringList{text} << text;
    }

    void shouldBoundWhatOneCharacterShows()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QString, shown);
        LogStore store;
        for (const QString &arrival : std::as_const(arrivals))
            store.append(arrival);
        QCOMPARE(store.text(), arrivals.join(QString()));
        QCOMPARE(shownText(store), shown);
        QCOMPARE(shownLines(store).join(u'\n'), shown);
        // Every part of it is where it belongs.
        for (int from = 0; from <= shown.size(); ++from)
            QCOMPARE(store.shownText(store.shownBase() + from, store.shownEnd()), shown.mid(from));
    }

    // Places in the shown text: "<P>" at 0 to 2, the override at 3, "a" at 4, its marks at 5 to 8,
    // the closing mark at 9, the isolate at 10, "<G>hi" at 11 to 15, the line end at 16, the
    // control picture at 17, "b" at 18 and its marks at 19 to 22.
    void shouldCopyWhatACharacterLeavesOutOnScreen_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("copied");

        // Shown: "<P>", the peer's override, "a" and 4 of its 20 marks, the
        // override closed and our line in an isolate, which its line end
        // closes; then a control picture, "b" and 4 of its 6 marks.
        const QString marks = QString(20, QChar(0x0301));
        QTest::newRow("all") << 0 << 23 << u"<P>\u202ea"_s + marks + u"\u202c\u2068<G>hi\n\u2401b"_s + marks.left(6);
        QTest::newRow("the letter with its marks") << 4 << 9 << u"a"_s + marks;
        // The 16 marks left out come along only when the selection reaches past the last shown
        // mark, so the letter by itself copies without them.
        QTest::newRow("the letter alone") << 4 << 5 << u"a"_s;
        // Starts at the second shown mark, so only the first of the 20 is missing: three shown
        // marks and the 16 left out make 19.
        QTest::newRow("from its second mark on") << 6 << 9 << marks.left(19);
        QTest::newRow("the closing marks and what follows") << 9 << 15 << u"\u202c\u2068<G>h"_s;
        QTest::newRow("across the line end") << 15 << 23 << u"i\n\u2401b"_s + marks.left(6);
    }

    void shouldCopyWhatACharacterLeavesOutOnScreen()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, copied);
        LogStore store;
        store.append(u"<P>\u202ea"_s + QString(20, QChar(0x0301)));
        store.append(u"<G>hi\r\n"_s);
        store.append(u"\u0001b"_s + QString(6, QChar(0x0301)));
        const QString shown = shownText(store);
        QCOMPARE(shown, u"<P>\u202ea"_s + QString(4, QChar(0x0301)) + u"\u202c\u2068<G>hi\n\u2401b"_s
                            + QString(4, QChar(0x0301)));
        QCOMPARE(store.copiedText(store.shownBase() + from, store.shownBase() + to), copied);
        // Where nothing is left out, it copies as it shows.
        QCOMPARE(store.copiedText(store.shownBase() + 10, store.shownBase() + 16), shown.mid(10, 6));
    }

    // The same two pieces without startStream() between them make a single break, as the split CR
    // LF row above shows. A new stream forgets the CR, so its LF ends an empty line of its own.
    void shouldStartLineEndsAfreshWithANewStream()
    {
        LogStore store;
        store.append(u"one\r"_s);
        store.startStream();
        store.append(u"\ntwo"_s);
        QCOMPARE(shownLines(store), (QStringList{"one", "", "two"}));
    }

    void shouldTellWhetherWhatComesNextStartsALine_data()
    {
        QTest::addColumn<QStringList>("appends");
        QTest::addColumn<bool>("atLineStart");
        QTest::newRow("nothing yet") << QStringList{} << true;
        QTest::newRow("an open line") << QStringList{u"<Ann>hi"_s} << false;
        QTest::newRow("CR LF") << QStringList{u"<Ann>hi\r\n"_s} << true;
        // True at once, although an LF belonging to this CR may still arrive.
        QTest::newRow("a lone CR") << QStringList{u"<Ann>hi\r"_s} << true;
        QTest::newRow("a lone LF") << QStringList{u"<Ann>hi\n"_s} << true;
        QTest::newRow("a line end, then more") << QStringList{u"<Ann>hi\r\n"_s, u"<Bo>"_s} << false;
    }

    void shouldTellWhetherWhatComesNextStartsALine()
    {
        QFETCH(QStringList, appends);
        LogStore store;
        for (const QString &text : appends)
            store.append(text);
        QFETCH(bool, atLineStart);
        QCOMPARE(store.atLineStart(), atLineStart);
    }

    void shouldGiveAnyPartOfTheShownText_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("part");

        // Shown: "ab\n\ncd\u2400" (the lines "ab", "", "cd␀").
        QTest::newRow("all") << 0 << 7 << QStringLiteral(u"ab\n\ncd\u2400");
        QTest::newRow("inside a line") << 1 << 2 << QStringLiteral("b");
        QTest::newRow("a line end alone") << 2 << 3 << QStringLiteral("\n");
        QTest::newRow("across lines") << 1 << 5 << QStringLiteral("b\n\nc");
        QTest::newRow("from an empty line") << 3 << 7 << QStringLiteral(u"\ncd\u2400");
        QTest::newRow("empty") << 4 << 4 << QString();
        // Places before shownBase() or after shownEnd() are pulled back to the nearest end, so a
        // caller may ask for too much and gets the whole text.
        QTest::newRow("clamped") << -5 << 100 << QStringLiteral(u"ab\n\ncd\u2400");
    }

    void shouldGiveAnyPartOfTheShownText()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, part);
        LogStore store;
        store.append(QStringLiteral("ab\r"));
        // The first LF completes the CR of the append before, so only the second one makes an
        // empty line. The length 5 keeps the final NUL in the text.
        store.append(QStringView(u"\n\ncd\0", 5));
        QCOMPARE(store.shownText(store.shownBase() + from, store.shownBase() + to), part);
    }

    void shouldFindTheLineOfAnyPlaceOnScreen()
    {
        LogStore store;
        store.append(QStringLiteral("ab\r\n\r\ncd"));
        const qint64 base = store.shownBase();
        const QList<qsizetype> lineOfOffset{0, 0, 0, 1, 2, 2, 2};
        for (int offset = 0; offset < lineOfOffset.size(); ++offset)
            QCOMPARE(store.lineAt(base + offset), lineOfOffset.at(offset));
        QCOMPARE(store.lineAt(base - 1), 0);
        QCOMPARE(store.lineAt(base + 100), 2);
    }

    void shouldCutALineWithNoBreakIntoPiecesOnScreen_data()
    {
        QTest::addColumn<int>("pieceLength");
        QTest::newRow("small arrivals") << 4096;
        QTest::newRow("one huge arrival") << 8 * 1024 * 1024;
    }

    void shouldCutALineWithNoBreakIntoPiecesOnScreen()
    {
        QFETCH(int, pieceLength);
        LogStore store;
        // 8 MB with no line break; one emoji sits right where a cut falls,
        // and must not be torn apart.
        QString piece(pieceLength, QLatin1Char('x'));
        // With pieces of 4096 characters, the first cut falls at this remainder within a piece, so
        // starting one earlier puts the pair across it. The emoji replaces two units with two,
        // which keeps the piece length. The remainder must not be 0, or the position would be -1.
        piece.replace(LogStore::MaxShownLineLength % 4096 - 1, 2, QString::fromUcs4(U"\U0001F600"));
        for (qsizetype sent = 0; sent < 8 * 1024 * 1024; sent += piece.size())
            store.append(piece);

        QVERIFY(longestShownLine(store) <= LogStore::MaxShownLineLength);
        QVERIFY(store.lineCount() > 1);
        // A pair torn by a cut would leave its low half at the front of the next line, so looking
        // at the fronts is enough.
        for (qsizetype i = 0; i < store.lineCount(); ++i) {
            const QString line = store.shownLine(i);
            QVERIFY(line.isEmpty() || !line.front().isLowSurrogate());
        }
        // The text itself has no break added: it is the newest part of the line.
        QVERIFY(!store.text().contains(QLatin1Char('\n')));
        QVERIFY(store.text().size() <= LogStore::MaxLength);
        QVERIFY(store.text().size() >= LogStore::MaxLength / 2);
        // The huge arrival is longer than the cap, so only its last part can still be there. Half
        // the cap is what the store keeps at least, hence the smaller of the two lengths.
        QVERIFY(store.text().endsWith(piece.right(std::min<qsizetype>(piece.size(), LogStore::MaxLength / 2))));
        QVERIFY(!store.text().front().isLowSurrogate());
    }

    // The high half arrives alone and would still fit as the last unit of the line. When the low
    // half follows, the whole pair has to stand on the next line, leaving the first one unit
    // short.
    void shouldCutBeforeAPairThatWouldNotFit()
    {
        LogStore store;
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        store.append(QString(LogStore::MaxShownLineLength - 1, QLatin1Char('a')));
        store.append(QStringView(emoji).left(1));
        store.append(QStringView(emoji).mid(1));
        QCOMPARE(shownLines(store), (QStringList{QString(LogStore::MaxShownLineLength - 1, QLatin1Char('a')), emoji}));
    }

    void shouldDropTheOldestWholeLinesPastTheCap()
    {
        LogStore store;
        QString all;
        int n = 0;
        // Goes half as far again past the cap, so that dropping must take place.
        while (all.size() < LogStore::MaxLength + LogStore::MaxLength / 2) {
            QString chunk;
            for (int i = 0; i < 500; ++i, ++n)
                chunk += QStringLiteral("<Peer>line number %1 of the flood\r\n").arg(n);
            store.append(chunk);
            all += chunk;
        }
        const QString kept = store.text();
        QVERIFY(kept.size() <= LogStore::MaxLength);
        QVERIFY(kept.size() >= LogStore::MaxLength / 2);
        QVERIFY(all.endsWith(kept));
        // It starts where a line starts, and the screen starts with it.
        QVERIFY(kept.startsWith(QLatin1String("<Peer>line number ")));
        // The character just before the kept part must be the LF of the last dropped line, which
        // shows that whole lines were dropped.
        QVERIFY(all.at(all.size() - kept.size() - 1) == QLatin1Char('\n'));
        QVERIFY(store.shownLine(0).startsWith(QLatin1String("<Peer>line number ")));
        // The last line is the empty one after the final line end, so the last line with text is
        // the one before it. The counter has already moved past it, hence n - 1.
        QCOMPARE(store.shownLine(store.lineCount() - 2),
                 QStringLiteral("<Peer>line number %1 of the flood").arg(n - 1));
        QCOMPARE(shownText(store), QString(kept).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // Places on screen keep counting: the first line kept is not at 0.
        QVERIFY(store.firstLineNumber() > 0);
        QVERIFY(store.shownBase() > 0);
        // Dropping moves the base, yet the distance between the two ends must stay equal to the
        // length of the shown text, or places held by a caller would point to the wrong
        // characters.
        QCOMPARE(store.shownEnd() - store.shownBase(), qint64(shownText(store).size()));
    }

    void shouldBoundTheLinesKeptWhateverTheirLength_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty lines") << QStringLiteral("\n");
        QTest::newRow("lone cr") << QStringLiteral("\r");
        QTest::newRow("cr lf") << QStringLiteral("\r\n");
        QTest::newRow("one character") << QStringLiteral("x\n");
    }

    // Sends 500,000 very short lines. They use up the line cap long before their characters would
    // weigh much, so the number of lines needs its own bound.
    void shouldBoundTheLinesKeptWhateverTheirLength()
    {
        QFETCH(QString, line);
        LogStore store;
        const QString many = line.repeated(10000);
        for (int i = 0; i < 50; ++i)
            store.append(many);
        QVERIFY(store.lineCount() <= LogStore::MaxLines);
        QVERIFY(store.lineCount() >= LogStore::MaxLines / 2);
        QVERIFY(store.text().size() <= LogStore::MaxLines * line.size());
        QVERIFY(many.repeated(50).endsWith(store.text()));
        // For CR LF this also shows that the drop never falls inside a pair: the text would
        // otherwise start with a lone LF.
        QVERIFY(store.text().startsWith(line));
    }

    void shouldReportTheShownTextOfDroppedLines()
    {
        LogStore store;
        QString dropped;
        const QString line = QStringLiteral("line\r\n");
        qint64 base = store.shownBase();
        // The loop adds at least MaxLines ended lines, and the empty open line after them counts
        // as well, so the cap is passed by the last round at the latest.
        for (int i = 0; i < LogStore::MaxLines; i += 1000) {
            store.append(line.repeated(1000), &dropped);
            if (store.shownBase() != base) {
                // Each line shows as "line" and one break, five characters although six were sent,
                // so the distance the base moved divided by 5 is the number of lines dropped.
                QCOMPARE(dropped, QStringLiteral("line\n").repeated(int(store.shownBase() - base) / 5));
                break;
            }
        }
        QVERIFY(store.shownBase() > base);
    }

    // An arrival larger than the cap pushes out part of itself before it was ever on screen. Only
    // what stood there before the append is reported, so none of the arrival's own characters
    // appear in the expected text.
    void shouldReportOnlyTheDroppedTextThatWasShownBefore_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<QString>("dropped");
        // The break that ends "<Ann>hi" comes with the arrival, so it is not reported. In the next
        // row the line end had already been shown, and the report includes it.
        QTest::newRow("line ends past the cap after an open line")
            << u"<Ann>hi"_s << QString(100000, u'\n') << u"<Ann>hi"_s;
        QTest::newRow("lines past the cap after an ended line")
            << u"<Ann>hi\r\n"_s << u"x\n"_s.repeated(100000) << u"<Ann>hi\n"_s;
        QTest::newRow("characters past the cap after an open line")
            << u"<Ann>hi"_s << QString(LogStore::MaxLength + 1000, u'x') << u"<Ann>hi"_s;
    }

    void shouldReportOnlyTheDroppedTextThatWasShownBefore()
    {
        QFETCH(QString, before);
        QFETCH(QString, arrival);
        QFETCH(QString, dropped);
        LogStore store;
        store.append(before);
        QString reported;
        store.append(arrival, &reported);
        QCOMPARE(reported, dropped);
    }

    void shouldKeepItsBufferNearTheCap()
    {
        LogStore store;
        const QString chunk = QStringLiteral("<Peer>a chat line of the usual length, or so\r\n").repeated(5000);
        for (int i = 0; i < 100; ++i)
            store.append(chunk);
        // Checks the memory reserved, not the length. About 23 million characters pass through,
        // and the buffer may hold at most 128 * 1024 characters of spare room above the cap.
        QVERIFY(store.text().capacity() <= LogStore::MaxLength + 128 * 1024);
    }

    // Pushes 6000 lines of 1002 characters through, then appends one more, which must land right
    // behind the last of them both in the kept text and on screen.
    void shouldStayAppendableAfterDropping()
    {
        LogStore store;
        const QString line = QString(1000, QLatin1Char('a')) + QStringLiteral("\r\n");
        for (int i = 0; i < 6000; ++i)
            store.append(line);
        store.append(QStringLiteral("<Me>last\r\n"));
        QVERIFY(store.text().endsWith(line + QStringLiteral("<Me>last\r\n")));
        QCOMPARE(store.shownLine(store.lineCount() - 2), QStringLiteral("<Me>last"));
        QCOMPARE(store.shownLine(store.lineCount() - 1), QString());
    }
};

QTEST_GUILESS_MAIN(LogStoreTest)
#include "tst_logstore.moc"
