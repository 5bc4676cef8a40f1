/*
 * Feeds a chat window odd input through its own controls. One table puts addresses and ports into
 * the connection boxes, starts listening or connecting, and checks the outcome named in the row by
 * status line, tool tip, message box and enabled state. The other pastes a name and a chat line,
 * sends the line to a plain TCP peer, and compares the bytes received, the window's log and the
 * same line sent back. Widgets are used as a user would, so the steps depend on focus, the visible
 * tab and the clipboard.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 30000;

// Both enums serve as table columns, which is why they are declared as meta types below, outside
// the namespace.
enum Command { Listen, Connect };
enum Outcome {
    Listens, // the status line tells the port as typed; a client gets in
    NoPortNumber, // the error box about the port, nothing else
    NoAddress, // the error box about the empty address, nothing else
    Connects, // "Connected"
    KeepsConnecting, // "Connecting", and the reason in the status tool tip
};

// Replaces a box's text by pasting, as a user brings in text that no key
// types: line breaks, NUL, long runs.
void pasteInto(QWidget *box, const QString &text)
{
    // The clipboard is filled first and the box focused; then everything is selected, so that the
    // paste replaces the old text instead of adding to it.
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Takes the length from the array, since a constructor given only a pointer would stop at the
// first NUL. One unit is taken off for the terminator: u"x\0y\0" has five units and gives a string
// of four.
template <size_t N>
QString textOf(const char16_t (&literal)[N])
{
    return QString(reinterpret_cast<const QChar *>(literal), qsizetype(N - 1));
}

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Outcome)

// Whatever the user types into the boxes, the window does not break: it
// listens or connects where the text makes sense, tells why where it does
// not, and sends names and lines exactly as typed.
class BadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // For the spies on the window's message boxes.
        qRegisterMetaType<QMessageBox *>();
    }

    void shouldHandleWhatIsTypedIntoTheConnectionBoxes_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("portText"); // %1 stands for a port where someone listens
        QTest::addColumn<Outcome>("outcome");

        // Texts that are no port: empty, letters, the values just outside 1 to 65535, a sign, a
        // blank between digits, full-width digits, a number too large for 32 bits and a fraction.
        // Both commands use the list, with different outcomes: listening shows an error box,
        // connecting gives its reason in the tool tip.
        const QStringList noPorts{u""_s,
                                  u"abc"_s,
                                  u"0"_s,
                                  u"65536"_s,
                                  u"-1"_s,
                                  u"12 34"_s,
                                  u"\uff11\uff12\uff13\uff14"_s,
                                  u"99999999999"_s,
                                  u"1234.5"_s};
        for (const QString &port : noPorts)
            QTest::addRow("listen port \"%s\"", qPrintable(port)) << Listen << QString() << port << NoPortNumber;
        // Blanks around the number are ignored for listening, yet the status line is expected to
        // repeat them as typed.
        QTest::newRow("listen port with blanks around") << Listen << QString() << u" %1 "_s << Listens;
        QTest::newRow("listen port") << Listen << QString() << u"%1"_s << Listens;
        QTest::newRow("listen port with leading zeros") << Listen << QString() << u"000%1"_s << Listens;

        QTest::newRow("empty address") << Connect << QString() << u"%1"_s << NoAddress;
        // Only a truly empty address brings up the error box. Blanks count as an address, and the
        // attempt then fails with a reason.
        QTest::newRow("address of blanks") << Connect << u"   "_s << u"%1"_s << KeepsConnecting;
        QTest::newRow("address no such host") << Connect << u"no such host"_s << u"%1"_s << KeepsConnecting;
        QTest::newRow("address 999.1.1.1") << Connect << u"999.1.1.1"_s << u"%1"_s << KeepsConnecting;
        QTest::newRow("address ::1") << Connect << u"::1"_s << u"%1"_s << Connects;
        QTest::newRow("address localhost") << Connect << u"localhost"_s << u"%1"_s << Connects;
        for (const QString &port : noPorts)
            QTest::addRow("connect port \"%s\"", qPrintable(port))
                << Connect << u"127.0.0.1"_s << port << KeepsConnecting;
        QTest::newRow("connect port with blanks around") << Connect << u"127.0.0.1"_s << u" %1 "_s << Connects;
    }

    void shouldHandleWhatIsTypedIntoTheConnectionBoxes()
    {
        QFETCH(Command, command);
        QFETCH(QString, address);
        QFETCH(QString, portText);
        QFETCH(Outcome, outcome);

        // Someone listens on every address, IPv4 and IPv6, for the rows that connect.
        QTcpServer listener;
        // Port 0 lets the system pick a free one.
        QVERIFY(listener.listen(QHostAddress::Any, 0));
        // To listen, the window needs a port that nobody holds; the listener's own port is taken.
        // To connect, it needs exactly that one.
        const quint16 port = command == Listen ? freeTcpPort() : listener.serverPort();
        // Rows without the marker keep their text as it is. With port 5000, " %1 " becomes " 5000
        // ".
        if (portText.contains(u"%1"_s))
            portText = portText.arg(port);

        auto window = openWindow();
        // Differs from the default "USER", so the outcomes below can tell whether the typed name
        // was taken over.
        typeInto(window->Text3, u"Ann"_s);
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);
        if (command == Listen)
            listenThroughControls(*window, portText);
        else
            connectThroughControls(*window, address, portText);

        switch (outcome) {
        case Listens: {
            QCOMPARE(window->Label7->text(), Status::Listening + portText);
            QVERIFY(!window->Text3->isEnabled());
            RawPeer client;
            // The status text alone does not prove that the port is open, so a real client
            // connects to the number without blanks or zeros.
            QVERIFY(client.connectTo(port, kWait));
            QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);
            break;
        }
        case NoPortNumber: {
            const AnsweredBox box = answerMessageBox(*window);
            QVERIFY(box.shown);
            QCOMPARE(box.text, portText + u" is not a port number from 1 to 65535."_s);
            QCOMPARE(box.title, u"Kelvanto Chat"_s);
            // Listening must not have begun in part: no status, the name box still usable and no
            // open socket.
            QVERIFY(window->Label7->text().isEmpty());
            QVERIFY(window->Text3->isEnabled());
            QVERIFY(!window->Winsock1->isListening());
            break;
        }
        case NoAddress: {
            const AnsweredBox box = answerMessageBox(*window);
            QVERIFY(box.shown);
            QCOMPARE(box.text, u"You must enter something for an ip address"_s);
            QCOMPARE(box.title, u"Error"_s);
            QVERIFY(box.systemModal);
            QVERIFY(window->Label7->text().isEmpty());
            QVERIFY(window->Text3->isEnabled());
            // Still the default: the typed name is not taken over when the address is refused.
            // Where connecting does begin, the same box shows "Ann".
            QCOMPARE(window->Text7->text(), u"USER"_s);
            break;
        }
        case Connects:
            QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Connected, kWait);
            // Only the beginning is compared, because the address after it depends on the row,
            // such as ::1.
            QVERIFY2(window->Label7->toolTip().startsWith(Status::ConnectedWith),
                     qPrintable(window->Label7->toolTip()));
            QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingConnections(), kWait);
            break;
        case KeepsConnecting: {
            QCOMPARE(window->Label7->text(), Status::Connecting);
            // The status appears at once, but the reason may come later, for example after a
            // failed host lookup.
            QTRY_VERIFY_WITH_TIMEOUT(!window->Label7->toolTip().isEmpty(), kWait);
            const QString reason = shownToolTip(window->Label7);
            if (!portText.trimmed().isEmpty() && address == u"127.0.0.1"_s)
                QVERIFY2(reason.contains(portText), qPrintable(reason));
            QCOMPARE(window->Label7->accessibleDescription(), u"Status: "_s + reason);
            // Checked a second time, now that the reason is known: the failure must not change the
            // status text.
            QCOMPARE(window->Label7->text(), Status::Connecting);
            QVERIFY(!window->Text3->isEnabled());
            QCOMPARE(window->Text7->text(), u"Ann"_s);
            QVERIFY(!window->Winsock1->isConnected());
            break;
        }
        }
        // In the two remaining outcomes a box is expected and has been answered above.
        if (outcome != NoPortNumber && outcome != NoAddress)
            QCOMPARE(boxes.size(), 0);
    }

    void shouldSendAndShowNamesAndLinesVerbatim_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");

        QString longBody;
        // Adds one digit a turn, 0 to 9 over and over, so that a lost or swapped stretch would
        // show in the comparison.
        for (int i = 0; longBody.size() < 10000; ++i)
            longBody += QString::number(i % 10);
        QTest::newRow("marks") << u"<Ann>"_s << u"<b>x</b> > <y> >:o"_s;
        QTest::newRow("line breaks") << u"A\r\nB"_s << u"one\rtwo\nthree\r\n"_s;
        QTest::newRow("nul") << textOf(u"N\0l") << textOf(u"x\0y\0");
        QTest::newRow("10,000 characters") << QString(10000, u'n') << longBody;
        // 50,000 characters, more than the 32,767 that a QLineEdit accepts by default.
        QTest::newRow("past a line box's usual limit") << u"Guest"_s << longBody.repeated(5);
        // The accents are separate characters after the e, and the last part carries direction
        // marks. Neither may be merged or stripped on the way.
        QTest::newRow("right-to-left and combining")
            << u"\u05e9\u05dc\u05d5\u05dd"_s << u"\u0645\u0631\u062d\u0628\u0627 e\u0301\u0302 \u202eabc\u202c"_s;
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600")
                               << QString::fromUcs4(U"\U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467");
    }

    void shouldSendAndShowNamesAndLinesVerbatim()
    {
        QFETCH(QString, name);
        QFETCH(QString, body);
        // The form of a chat line on the wire and in the log. Line breaks within name or body
        // stay, and the closing one is added to them.
        const QString line = u"<"_s + name + u">"_s + body + u"\r\n"_s;

        auto window = openWindow();
        // The name goes in before connecting, because its box is disabled from then on.
        pasteInto(window->Text3, name);
        QCOMPARE(window->Text3->text(), name);
        RawPeer peer;
        const quint16 port = peer.listen();
        connectThroughControls(*window, u"127.0.0.1"_s, QString::number(port));
        QVERIFY(peer.waitForClient(kWait));
        // The window greets with "USER" by itself. Waiting for it here fixes what comes before the
        // chat line in the bytes compared below.
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("USER"), kWait);

        // The entry line is on this tab, which has to be showing before the box can take focus and
        // keys.
        showTab(*window, 1);
        pasteInto(window->Text6, body);
        QCOMPARE(window->Text6->text(), body);
        QTest::keyClick(window->Text6, Qt::Key_Return);

        // On the wire: the chat line as UTF-8, byte for byte.
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("USER") + line.toUtf8(), kWait);
        // The sender's own line is in the log too, unchanged, and the entry line is emptied for
        // the next one.
        QCOMPARE(window->Text5->text(), line);
        QVERIFY(window->Text6->text().isEmpty());

        // The same line coming back from the peer shows as sent.
        peer.send(line.toUtf8());
        // The log now holds the line twice, the echo added after the first with nothing in
        // between.
        QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text(), line + line, kWait);
    }
};

QTEST_MAIN(BadInputTest)
#include "tst_badinput.moc"
