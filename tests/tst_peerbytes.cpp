/*
 * Sends the listening window bytes that are not valid UTF-8, that hold NUL or markup, or that go
 * on for megabytes without a line break, and checks the text its log keeps and the lines it shows.
 * The first test writes pieces through a RawPeer, paced by the dataArrival signal; the other two
 * pipe bytes through a netcat process and take the Closed status as the sign that everything has
 * arrived. Kept text and shown lines are compared separately because they differ: a lone CR, a
 * lone LF and a CR LF each end a shown line, and a NUL is shown as a visible symbol.
 */
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "app/controls/ChatLog.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace Qt::StringLiterals;

namespace {

// Milliseconds for one wait. The test with 8 MB allows ten times as much for its transfer.
constexpr int kWait = 30000;

// OpenBSD netcat connecting to port, sending what it is given and then
// shutting its side down.
struct Netcat
{
    QProcess process;

    bool start(quint16 port)
    {
        if (QStandardPaths::findExecutable(u"nc"_s).isEmpty())
            return false;
        // -N is what turns the end of input into a close that the window can see. The window has
        // to be listening already, since nc does not try again after a refusal.
        process.start(u"nc"_s, {u"-N"_s, u"127.0.0.1"_s, QString::number(port)});
        return process.waitForStarted(kWait);
    }
    ~Netcat()
    {
        // Waits for the end as well, since QProcess complains when it is destroyed with its
        // program still running.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kWait);
        }
    }
};

// Literals that hold NUL characters, whole.
template <size_t N>
QByteArray bytesOf(const char (&literal)[N])
{
    // N counts the closing NUL, so N - 1 keeps the inner ones: "a\0b" has N = 4 and gives 3 bytes,
    // where a constructor that looks for the end would stop after 1.
    return QByteArray(literal, qsizetype(N - 1));
}
// The same for UTF-16 literals. char16_t and QChar are both one 16-bit unit, so the array can be
// read as QChar.
template <size_t N>
QString textOf(const char16_t (&literal)[N])
{
    return QString(reinterpret_cast<const QChar *>(literal), qsizetype(N - 1));
}

// Bytes a careless or hostile peer may send, and the text the log keeps.
const QByteArray kBadBytes = bytesOf("<Peer>\x93quoted\x94 caf\xe9 \x80"
                                     "5\r\n"
                                     "\xc0\xaf\xe0\x80\x80\xed\xa0\x80\xf4\x90\x80\x80\xff\xfe\r\n"
                                     "a\0b\rc\nd\r\n<b>bold</b>&lt;\r\n");
// What becomes of kBadBytes. The bytes above 0x7F form no valid UTF-8 there, so each turns into
// one character as in Windows-1252: 0x93 is an opening quote and 0x80 the euro sign. 0x90 has no
// character in that table and becomes U+0090. NUL, lone CR and lone LF stay as they are.
const QString kBadText =
    textOf(u"<Peer>\u201cquoted\u201d caf\u00e9 \u20ac5\r\n"
           u"\u00c0\u00af\u00e0\u20ac\u20ac\u00ed\u00a0\u20ac\u00f4\u0090\u20ac\u20ac\u00ff\u00fe\r\n"
           u"a\0b\rc\nd\r\n<b>bold</b>&lt;\r\n");

} // namespace

// Whatever bytes a peer sends, raw or through netcat, the window keeps them
// all as readable text, never as markup, and goes on working.
class PeerBytesTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldShowWhatThePeerSendsReadably_data()
    {
        QTest::addColumn<QByteArrayList>("arrivals");
        QTest::addColumn<QString>("text");
        // A text that ends in a line break has one more shown line, an empty one; hence the
        // QString() at the end of many lists.
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("invalid utf-8") << QByteArrayList{"<P>\xff\xfe x \x80\xbf\r\n"}
                                       << u"<P>\u00ff\u00fe x \u20ac\u00bf\r\n"_s
                                       << QStringList{u"<P>\u00ff\u00fe x \u20ac\u00bf"_s, QString()};
        // Three forbidden longer spellings of the slash, in 2, 3 and 4 bytes. They have to come
        // out as separate characters and not as "/".
        QTest::newRow("overlong forms") << QByteArrayList{"<P>\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf\r\n"}
                                        << u"<P>\u00c0\u00af\u00e0\u20ac\u00af\u00f0\u20ac\u20ac\u00af\r\n"_s
                                        << QStringList{u"<P>\u00c0\u00af\u00e0\u20ac\u00af\u00f0\u20ac\u20ac\u00af"_s,
                                                       QString()};
        // ED A0 BD and ED B8 80 are the surrogates D83D and DE00 encoded one by one. Put together
        // they would make an emoji, but UTF-8 does not allow them, so six separate characters are
        // expected.
        QTest::newRow("encoded surrogates")
            << QByteArrayList{"<P>\xed\xa0\xbd\xed\xb8\x80\r\n"} << u"<P>\u00ed\u00a0\u00bd\u00ed\u00b8\u20ac\r\n"_s
            << QStringList{u"<P>\u00ed\u00a0\u00bd\u00ed\u00b8\u20ac"_s, QString()};
        // C3 alone would read as a character of its own. It has to be held back until A9 completes
        // the é.
        QTest::newRow("two-byte character over two arrivals")
            << QByteArrayList{"<P>caf\xc3", "\xa9!\r\n"} << u"<P>caf\u00e9!\r\n"_s
            << QStringList{u"<P>caf\u00e9!"_s, QString()};
        QTest::newRow("three-byte character over three arrivals")
            << QByteArrayList{"<P>\xe2", "\x82",
                              "\xac"
                              "5\r\n"}
            << u"<P>\u20ac5\r\n"_s << QStringList{u"<P>\u20ac5"_s, QString()};
        // F0 9F 98 80 is U+1F600, which UTF-16 stores as the two units D83D and DE00, hence the
        // two QChars.
        QTest::newRow("four-byte character over four arrivals")
            << QByteArrayList{"<P>\xf0", "\x9f", "\x98", "\x80\r\n"}
            << QString(u"<P>"_s + QChar(0xd83d) + QChar(0xde00) + u"\r\n"_s)
            << QStringList{QString(u"<P>"_s + QChar(0xd83d) + QChar(0xde00)), QString()};
        // The literal is broken after \xdf and \x80 because a hex escape takes in the hex digits
        // that follow: \xdfe would be one number too big for a byte.
        QTest::newRow("windows-1252 text")
            << QByteArrayList{"<P>\x93Gr\xfc\xdf"
                              "e\x94 \x96 \x80"
                              "5 \x85\r\n"}
            << u"<P>\u201cGr\u00fc\u00dfe\u201d \u2013 \u20ac5 \u2026\r\n"_s
            << QStringList{u"<P>\u201cGr\u00fc\u00dfe\u201d \u2013 \u20ac5 \u2026"_s, QString()};
        // The kept text has the real NUL; the shown line has U+2400 in its place.
        QTest::newRow("nul bytes") << QByteArrayList{bytesOf("<P>a\0b\0\r\n")} << textOf(u"<P>a\0b\0\r\n")
                                   << QStringList{u"<P>a\u2400b\u2400"_s, QString()};
        // The last CR LF is cut between two arrivals and still counts as one break: four shown
        // lines, not five with an empty one.
        QTest::newRow("lone cr and lone lf")
            << QByteArrayList{"<P>one\rtwo\nthree\r", "\nfour"} << u"<P>one\rtwo\nthree\r\nfour"_s
            << QStringList{u"<P>one"_s, u"two"_s, u"three"_s, u"four"_s};
        QTest::newRow("html and rich text")
            << QByteArrayList{"<html><body><h1>Big</h1><a href=\"x\">link</a> &amp; <img src=\"y\"></body></html>\r\n"}
            << u"<html><body><h1>Big</h1><a href=\"x\">link</a> &amp; <img src=\"y\"></body></html>\r\n"_s
            << QStringList{u"<html><body><h1>Big</h1><a href=\"x\">link</a> &amp; <img src=\"y\"></body></html>"_s,
                           QString()};
    }

    void shouldShowWhatThePeerSendsReadably()
    {
        QFETCH(QByteArrayList, arrivals);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkWithRawPeer(*window, Server, peer, kWait));
        QSignalSpy arrived(window->Winsock1, &SocketComponent::dataArrival);

        // Each piece is a separate arrival: the next goes only once the
        // window has taken the one before.
        for (const QByteArray &piece : std::as_const(arrivals)) {
            const qsizetype before = arrived.size();
            peer.send(piece);
            QTRY_VERIFY_WITH_TIMEOUT(arrived.size() > before, kWait);
            // The log has to be a beginning of the final text after each piece. This catches a cut
            // character that is shown wrongly first and put right later: after "<P>caf\xc3" the
            // log may hold "<P>caf" but nothing in place of the C3.
            QVERIFY2(text.startsWith(window->Text5->text()), qPrintable(window->Text5->text()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text(), text, kWait);
        QCOMPARE(shownLines(*window->Text5), lines);
        QVERIFY(window->Winsock1->isConnected());
    }

    void shouldKeepEverythingNetcatSendsBeforeItCloses()
    {
        auto window = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*window, QString::number(port));
        Netcat nc;
        QVERIFY2(nc.start(port), NetcatDidNotStart);
        nc.process.write(kBadBytes);
        // The channel closes once the bytes are written; nc then sends them on and closes its
        // side.
        nc.process.closeWriteChannel();

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Closed, kWait);
        // Compared without waiting: by the time Closed is shown, what came before the close has to
        // be in the log.
        QCOMPARE(window->Text5->text(), kBadText);
        // The lone CR ends the third shown line after "a", NUL and "b", so the list stops before
        // "c".
        QCOMPARE(shownLines(*window->Text5).mid(0, 3),
                 (QStringList{u"<Peer>\u201cquoted\u201d caf\u00e9 \u20ac5"_s,
                              u"\u00c0\u00af\u00e0\u20ac\u20ac\u00ed\u00a0\u20ac\u00f4\u0090\u20ac\u20ac\u00ff\u00fe"_s,
                              u"a\u2400b"_s}));
    }

    void shouldCutAnEndlessLineFromNetcatOnScreen()
    {
        auto window = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*window, QString::number(port));
        Netcat nc;
        QVERIFY2(nc.start(port), NetcatDidNotStart);
        // 8 MB with no line break, then one more line.
        QByteArray line;
        // Grows by whole pieces of 38 bytes, so the é at the end of a piece is not cut: 220753 of
        // them make 8388614 bytes, just over the 8388608 asked for.
        line.reserve(8 * 1024 * 1024);
        while (line.size() < 8 * 1024 * 1024)
            line += "0123456789abcdefghijklmnopqrstuvwxyz\xc3\xa9";
        nc.process.write(line + "\r\n<Peer>after\r\n");
        nc.process.closeWriteChannel();

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Closed, 10 * kWait);
        const ChatLog &log = *window->Text5;
        // The log may drop text to stay within MaxLength, but its newest end has to survive, and
        // the length of a shown line has a limit of its own.
        QVERIFY(log.text().endsWith(u"\r\n<Peer>after\r\n"_s));
        QVERIFY(log.text().size() <= ChatLog::MaxLength);
        QVERIFY(longestShownLine(log) <= ChatLog::MaxShownLineLength);
        // The last two shown lines are the new line and the empty one after its line break, so the
        // endless line has not swallowed them.
        QCOMPARE(shownLines(log).mid(log.lineCount() - 2), (QStringList{u"<Peer>after"_s, QString()}));

        // The window still chats: a new peer's line shows at once.
        RawPeer next;
        QVERIFY(linkWithRawPeer(*window, Server, next, kWait));
        next.send("<Next>hello\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(log.text().endsWith(u"<Peer>after\r\n<Next>hello\r\n"_s), kWait);
    }
};

QTEST_MAIN(PeerBytesTest)
#include "tst_peerbytes.moc"
