/*
 * Each test feeds bytes to a fresh decoder through decode(), in one arrival or several, and
 * compares the joined text with the text expected. Bytes that could still grow into a UTF-8
 * character are held back between calls, so flush() has to come last to bring out what an
 * unfinished stream leaves. The first table fixes what the right text is; the later tests check
 * that cutting the stream elsewhere neither changes that text nor shows half a character.
 */
#include <QTest>

#include "net/StreamDecoder.h"

// The decoder turns a TCP stream into text one arrival at a time: UTF-8, with
// Windows-1252 for bytes that can never be UTF-8, and nothing dropped.
class StreamDecoderTest : public QObject
{
    Q_OBJECT

private:
    // The text of the whole stream, decoded in one arrival.
    static QString decodeWhole(const QByteArray &bytes)
    {
        StreamDecoder decoder;
        // Kept as its own statement because decode() must run before flush(), and C++ does not fix
        // the order in which the operands of + are evaluated.
        QString text = decoder.decode(bytes);
        return text + decoder.flush();
    }

private slots:
    // Qt Test pairs this slot with shouldDecodeBytes by the _data suffix and runs that test once
    // per row.
    void shouldDecodeBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("ascii") << QByteArray("<Guest>hi\r\n") << QStringLiteral("<Guest>hi\r\n");
        QTest::newRow("two-byte") << QByteArray("caf\xc3\xa9") << QStringLiteral(u"caf\u00e9");
        QTest::newRow("three-byte") << QByteArray("\xe2\x82\xac") << QStringLiteral(u"\u20ac");
        QTest::newRow("four-byte emoji") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUcs4(U"\U0001F600");
        // The explicit length 4 is needed on both sides: without it the byte array would end at
        // the first NUL and hold only "a".
        QTest::newRow("nul bytes") << QByteArray("a\0b\0", 4) << QStringView(u"a\0b\0", 4).toString();
        QTest::newRow("lone cr and lone lf") << QByteArray("a\rb\nc") << QStringLiteral("a\rb\nc");
        QTest::newRow("markup stays text") << QByteArray("<b>bold</b>&amp;") << QStringLiteral("<b>bold</b>&amp;");
        // Windows-1252 text: every byte is one readable character.
        QTest::newRow("windows-1252 quotes and euro") << QByteArray("\x93Hi\x94 \x80 5 \x96 caf\xe9")
                                                      << QStringLiteral(u"\u201cHi\u201d \u20ac 5 \u2013 caf\u00e9");
        QTest::newRow("windows-1252 undefined bytes keep their values")
            << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral(u"\u0081\u008d\u008f\u0090\u009d");
        QTest::newRow("stray continuation byte") << QByteArray("a\x80z") << QStringLiteral(u"a\u20acz");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral(u"\u00c0\u00af");
        QTest::newRow("overlong three-byte nul") << QByteArray("\xe0\x80\x80") << QStringLiteral(u"\u00e0\u20ac\u20ac");
        // After F0 a valid second byte is 90 to BF, so 80 rules the sequence out and each byte
        // falls back alone: F0, 80, 80, AF give U+00F0, two euro signs and U+00AF.
        QTest::newRow("overlong four-byte")
            << QByteArray("\xf0\x80\x80\xaf") << QStringLiteral(u"\u00f0\u20ac\u20ac\u00af");
        QTest::newRow("encoded high surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral(u"\u00ed\u00a0\u20ac");
        QTest::newRow("encoded low surrogate") << QByteArray("\xed\xbf\xbf") << QStringLiteral(u"\u00ed\u00bf\u00bf");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral(u"\u00f4\u0090\u20ac\u20ac");
        QTest::newRow("bytes never in utf-8") << QByteArray("\xfe\xff\xf5") << QStringLiteral(u"\u00fe\u00ff\u00f5");
        // The bracket cannot continue E2, so only E2 falls back; the bracket must survive as
        // itself and not be swallowed with the bad lead.
        QTest::newRow("lead byte then ascii") << QByteArray("\xe2(x") << QStringLiteral(u"\u00e2(x");
        // A byte-order mark is a character like any other, wherever it comes.
        QTest::newRow("a byte-order mark at the start") << QByteArray("\xef\xbb\xbfhi") << QStringLiteral(u"\ufeffhi");
        QTest::newRow("a byte-order mark after a bad byte")
            << QByteArray("\x93\xef\xbb\xbf\xc3\xa9") << QStringLiteral(u"\u201c\ufeff\u00e9");
        QTest::newRow("cut off at the end of the stream")
            << QByteArray("ok\xf0\x9f\x98") << QStringLiteral(u"ok\u00f0\u0178\u02dc");
        // Bytes that end where their buffer goes on: nothing past them is read.
        static const char longer[] = "abcdefgh\x80\x80";
        // fromRawData() does not copy, so the array is static to outlive this function. Reading
        // past byte 8 would show up as euro signs.
        QTest::newRow("the first eight bytes of a longer buffer")
            << QByteArray::fromRawData(longer, 8) << QStringLiteral("abcdefgh");
    }

    void shouldDecodeBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeWhole(bytes), text);
    }

    void shouldShowACharacterSplitOverArrivalsWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("cuts"); // arrival boundaries, as byte offsets

        // The emoji takes offsets 1 to 4, after the bracket at 0, so cuts at 2, 3 and 4 all fall
        // inside it.
        const QByteArray emoji("<\xf0\x9f\x98\x80>\r\n");
        QTest::newRow("two-byte over 2") << QByteArray("x\xc3\xa9y") << QList<int>{2};
        QTest::newRow("three-byte over 2") << QByteArray("\xe2\x82\xac") << QList<int>{1};
        QTest::newRow("three-byte over 3") << QByteArray("\xe2\x82\xac") << QList<int>{1, 2};
        QTest::newRow("four-byte over 2") << emoji << QList<int>{3};
        QTest::newRow("four-byte over 3") << emoji << QList<int>{2, 4};
        QTest::newRow("four-byte over 4") << emoji << QList<int>{2, 3, 4};
    }

    void shouldShowACharacterSplitOverArrivalsWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, cuts);
        StreamDecoder decoder;
        QString text;
        // Qt's own decoder supplies the expected text, so the rows here must be valid UTF-8.
        const QString expected = QString::fromUtf8(bytes);
        int from = 0;
        // The end of the data becomes the last boundary, so the loop also delivers the tail: for
        // "two-byte over 2" the cuts become 2 and 4, giving arrivals of bytes 0-1 and 2-3.
        cuts.append(bytes.size());
        for (int cut : cuts) {
            text += decoder.decode(bytes.mid(from, cut - from));
            // No part of a split character ever shows on its own.
            QVERIFY2(expected.startsWith(text), qPrintable(text));
            from = cut;
        }
        // There is no flush() here on purpose of the check: a completed character must come out of
        // decode() itself, with nothing left waiting.
        QVERIFY(!decoder.hasPendingBytes());
        QCOMPARE(text, expected);
    }

    void shouldGiveTheSameTextWhateverTheArrivals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed") << QByteArray("<A>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x93q\x94\r\n"
                                             "\xed\xa0\x80\xc0\xaf\xe2(\xf4\x90\x80\x80\xff\xf0\x9f\x98");
        QTest::newRow("valid utf-8 only")
            << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd e\u0301 \u20ac \U0001F44D").toUtf8();
        // Each lead byte but the last is followed by one that cannot continue it, so it falls back
        // at once; the closing F0 9F stays possible until flush().
        QTest::newRow("lead bytes only") << QByteArray("\xf0\xf0\xe2\xe2\xc3\xf0\x9f");
        QTest::newRow("byte-order marks") << QByteArray("a\xef\xbb\xbf\xef\xbb\xbf\xc3\xa9\xef\xbb\xbf");
    }

    void shouldGiveTheSameTextWhateverTheArrivals()
    {
        QFETCH(QByteArray, bytes);
        // This is only a yardstick for consistency; whether the text itself is right is settled by
        // the first table.
        const QString whole = decodeWhole(bytes);
        // Every arrival size from one byte up, and every single cut.
        for (int size = 1; size <= bytes.size(); ++size) {
            StreamDecoder decoder;
            QString text;
            // mid() stops at the end of the data, so the last arrival may be short: 7 bytes at
            // size 4 arrive as 4 and 3.
            for (int from = 0; from < bytes.size(); from += size)
                text += decoder.decode(bytes.mid(from, size));
            text += decoder.flush();
            QCOMPARE(text, whole);
        }
        // Cuts at 0 and at the full size make one arrival empty, which must neither add text nor
        // disturb held bytes.
        for (int cut = 0; cut <= bytes.size(); ++cut) {
            StreamDecoder decoder;
            QString text = decoder.decode(bytes.left(cut));
            text += decoder.decode(bytes.mid(cut));
            text += decoder.flush();
            QCOMPARE(text, whole);
        }
    }

    void shouldKeepEveryByteOfABadSequenceWhenTheStreamEnds()
    {
        StreamDecoder decoder;
        // E2 82 is a valid start of a three-byte character, so it is held and only "ab" comes out.
        QCOMPARE(decoder.decode(QByteArray("ab\xe2\x82")), QStringLiteral("ab"));
        QVERIFY(decoder.hasPendingBytes());
        // With no third byte to come, both fall back to Windows-1252: E2 is U+00E2 and 82 is
        // U+201A. The second flush() below must find nothing, or bytes would appear twice.
        QCOMPARE(decoder.flush(), QStringLiteral(u"\u00e2\u201a"));
        QVERIFY(!decoder.hasPendingBytes());
        QCOMPARE(decoder.flush(), QString());
    }
};

// The tests need no event loop, so main() is made without an application object. The .moc include
// is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(StreamDecoderTest)
#include "tst_streamdecoder.moc"
