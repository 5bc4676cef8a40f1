/*
 * Compares the UTF-8 bytes of ChatStream's chat lines, emoticon codes and greeting with expected
 * byte strings. The chat line and emoticon tests are table driven: a slot ending in _data fills
 * the rows, and Qt Test then runs the slot of the same name once for each row. The strings are
 * built without an event loop or application object, so the runner starts without one.
 */
#include <QTest>

#include "chat/ChatStream.h"

using namespace Qt::StringLiterals;

// The units of the chat stream, exactly as they go onto the wire.
class ChatStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldBuildChatLineVerbatim_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("wire");

        QTest::newRow("typed line") << u"Guest"_s << u"hello"_s << QByteArray("<Guest>hello\r\n");
        QTest::newRow("empty body") << u"Guest"_s << QString() << QByteArray("<Guest>\r\n");
        QTest::newRow("empty name") << QString() << u"hi"_s << QByteArray("<>hi\r\n");
        QTest::newRow("both empty") << QString() << QString() << QByteArray("<>\r\n");
        QTest::newRow("marks in body") << u"Guest"_s << u"<b>x</b> > <"_s << QByteArray("<Guest><b>x</b> > <\r\n");
        // Nothing is escaped, so the name's own marks simply stand inside the added pair: "<" +
        // "<Ann>" + ">" + "hi".
        QTest::newRow("marks in name") << u"<Ann>"_s << u"hi"_s << QByteArray("<<Ann>>hi\r\n");
        QTest::newRow("CR and LF in body") << u"Guest"_s << u"a\r\nb\rc\nd"_s << QByteArray("<Guest>a\r\nb\rc\nd\r\n");
        QTest::newRow("line break in name") << u"A\r\nB"_s << u"x"_s << QByteArray("<A\r\nB>x\r\n");
        QTest::newRow("blanks kept") << u" Guest "_s << u"  hi  "_s << QByteArray("< Guest >  hi  \r\n");
        // A hex escape swallows each hex digit after it, so these rely on ">", a blank or a
        // backslash coming next.
        QTest::newRow("non-ASCII as UTF-8")
            << u"Zoë"_s << u"€ 😀"_s << QByteArray("<Zo\xc3\xab>\xe2\x82\xac \xf0\x9f\x98\x80\r\n");
    }

    void shouldBuildChatLineVerbatim()
    {
        QFETCH(QString, name);
        QFETCH(QString, body);
        QFETCH(QByteArray, wire);
        QCOMPARE(ChatStream::chatLine(name, body).toUtf8(), wire);
    }

    void shouldKeepEmoticonCodesExact_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("Smile") << ChatStream::Smile << QByteArray("\x3a\x29");
        QTest::newRow("Frown") << ChatStream::Frown << QByteArray("\x3a\x28");
        QTest::newRow("Laughing") << ChatStream::Laughing << QByteArray("\x3a\x44");
        QTest::newRow("Yelling") << ChatStream::Yelling << QByteArray("\x3e\x3a\x6f");
        // 5c is a single backslash; a code escaped once too often would end in 5c 5c and fail
        // here.
        QTest::newRow("Confused, one backslash") << ChatStream::Confused << QByteArray("\x3a\x5c");
        QTest::newRow("Cool") << ChatStream::Cool << QByteArray("\x38\x29");
    }

    void shouldKeepEmoticonCodesExact()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, bytes);
        QCOMPARE(code.toUtf8(), bytes);
    }

    void shouldPutTwoClosingMarksInARowForYelling()
    {
        // The code ">:o" starts with the same mark that closes the name, and neither is dropped.
        QCOMPARE(ChatStream::chatLine(u"Guest"_s, ChatStream::Yelling).toUtf8(), QByteArray("<Guest>>:o\r\n"));
    }

    // Without a line end, the first chat line follows the greeting directly, as in
    // "USER<Guest>hello".
    void shouldGreetWithUserAndNoLineEnd() { QCOMPARE(ChatStream::Greeting.toUtf8(), QByteArray("USER")); }
};

QTEST_APPLESS_MAIN(ChatStreamTest)
#include "tst_chatstream.moc"
