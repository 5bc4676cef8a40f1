/*
 * Drives Form1 chat windows through their Listen, Connect and Close controls and checks what the
 * status line, its tool tip, the name boxes, the log and the socket then show. The tests link
 * windows to each other, to raw peers or to a plain system socket, mostly over loopback. What a
 * click sets at once is compared directly, while whatever depends on the other end is awaited,
 * because network events are handled only while the event loop runs. The order of steps therefore
 * matters: a wait put before a direct comparison would let the connection move on first.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/PictureBox.h"
#include "app/desktop/CommandLine.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace ChatTesting::Status;
using namespace Qt::StringLiterals;

namespace {

// Milliseconds, as an upper limit: the QTRY macros return as soon as their condition holds, so a
// passing test doesn't sit through it.
constexpr int kWait = 20000;

// Which control a data row uses. Command3 and Image3 sit on different tabs, so the tests also have
// to show the right tab before they click.
enum Command { ListenButton, ConnectButton, CloseButton, ClosePicture };

// A client socket of the system's own, used where the test must act before
// the window's event loop sees anything: connect, send and close all return
// at once on 127.0.0.1.
class PlainClient
{
public:
    // The system completes the handshake for a listening socket by itself, before the window
    // accepts anything. That is why a blocking connect from the window's own thread returns
    // instead of waiting for an event loop that isn't running.
    explicit PlainClient(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port and address go into the structure in network byte order; port 80, for instance,
        // must lie in memory as the bytes 00 50 on any machine.
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A refused connect gives the descriptor back and leaves m_fd at -1, so isConnected()
        // needs no flag of its own.
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            close();
    }
    ~PlainClient() { close(); }

    bool isConnected() const { return m_fd >= 0; }
    // True only if the system took the whole text in one call: a short count differs from the
    // size, and so does the -1 of a failure or of a closed client.
    bool send(const QByteArray &bytes) { return ::send(m_fd, bytes.data(), size_t(bytes.size()), 0) == bytes.size(); }
    void close()
    {
        // Resetting to -1 lets the destructor run after an explicit close() without closing the
        // same number twice; by then the system may have given that number to another socket.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Port texts that are no port number, for the listen and the connect port.
void noPortNumberRows()
{
    QTest::addColumn<QString>("portText");

    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << u"   "_s;
    QTest::newRow("zero") << u"0"_s;
    // 65536 is 2 to the 16th, the first value past the range; cut to 16 bits it would turn into 0.
    QTest::newRow("past 65535") << u"65536"_s;
    QTest::newRow("far past 65535") << u"99999999999"_s;
    // 4294967297 is 2 to the 32nd plus 1, so a conversion that dropped the upper bits would take
    // it for the valid port 1.
    QTest::newRow("past 32 bits") << u"4294967297"_s;
    QTest::newRow("negative") << u"-1"_s;
    // Number parsers commonly accept a leading plus and would read 80; here the sign alone makes
    // the text no port number.
    QTest::newRow("plus sign") << u"+80"_s;
    QTest::newRow("fraction") << u"80.5"_s;
    QTest::newRow("digits then letters") << u"12ab"_s;
    QTest::newRow("blank inside") << u"12 34"_s;
    QTest::newRow("markup") << u"<b>1</b>"_s;
}

// Holds the window's listening to what a --listen-address value names, as
// the program's start does; an empty value leaves it on every address.
bool holdToListenAddress(Form1 &window, const QString &value)
{
    // The first entry stands where a program's own name does in an argument list; the option and
    // its value follow as two separate entries.
    QStringList arguments{u"kelvanto-chat"_s};
    if (!value.isEmpty())
        arguments << u"--listen-address"_s << value;
    const CommandLine commandLine(arguments);
    // This has to happen before the caller clicks Listen. The addresses are set whatever the
    // command line asked for, so callers check the returned value before they rely on them.
    window.Winsock1->setListenAddresses(commandLine.listenAddresses());
    return commandLine.request() == CommandLine::Request::OpenWindow;
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the unnamed
// namespace. With it Command can be a column type for addColumn() and QFETCH.
Q_DECLARE_METATYPE(Command)

// The Listen, Connect and Close buttons, the close picture, and what the
// status line and the screen name box tell of the connection.
class ConnectionControlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // For the spies on the window's message boxes.
        qRegisterMetaType<QMessageBox *>();
    }

    // A test that shortens the close's stall time leaves the next one the default.
    void cleanup() { SocketComponent::setCloseStallMs(SocketComponent::DefaultCloseStallMs); }

    void shouldSayConnectingThenConnectedAndGreetWithUser()
    {
        auto client = openWindow();
        RawPeer server;
        const quint16 port = server.listen();
        QVERIFY(port);

        connectThroughControls(*client, u"127.0.0.1"_s, QString::number(port));
        // Set before the connection can complete.
        QCOMPARE(client->Label7->text(), Connecting);
        // The screen name box locks with the click, not with the finished connection, so the name
        // can't change while the attempt is under way.
        QVERIFY(!client->Text3->isEnabled());
        QCOMPARE(client->Text7->text(), u"Guest"_s);

        QVERIFY(server.waitForClient(kWait));
        QTRY_COMPARE_WITH_TIMEOUT(server.received, QByteArray("USER"), kWait);
        // The greeting goes out after the status line says so.
        QCOMPARE(client->Label7->text(), Connected);

        // Nothing but the greeting: what was sent is delivered before the close.
        click(client->Command3);
        QTRY_VERIFY_WITH_TIMEOUT(server.disconnected, kWait);
        // Compared a second time because the peer now has the end of the stream: anything sent
        // after the greeting would have arrived by this point.
        QCOMPARE(server.received, QByteArray("USER"));
    }

    void shouldKeepListeningTextAsTypedWhileServing_data()
    {
        QTest::addColumn<QString>("listenPortForm");
        QTest::addColumn<QString>("connectPortForm");

        QTest::newRow("plain") << u"%1"_s << u"%1"_s;
        QTest::newRow("blanks around") << u" %1 "_s << u"  %1"_s;
        QTest::newRow("trailing blank") << u"%1 "_s << u"%1 "_s;
    }

    // With port 5000 and the form " %1 ", the box holds " 5000 ". The window must listen on 5000,
    // yet the status line repeats the text with both blanks.
    void shouldKeepListeningTextAsTypedWhileServing()
    {
        QFETCH(QString, listenPortForm);
        QFETCH(QString, connectPortForm);
        auto server = openWindow();
        auto client = openWindow();
        const QString port = QString::number(freeTcpPort());
        const QString listenPortText = listenPortForm.arg(port);

        listenThroughControls(*server, listenPortText);
        QCOMPARE(server->Label7->text(), Listening + listenPortText);
        QVERIFY(!server->Text3->isEnabled());
        // Listening leaves this box at "USER"; the typed screen name gets there through Connect.
        QCOMPARE(server->Text7->text(), u"USER"_s);

        connectThroughControls(*client, u"127.0.0.1"_s, connectPortForm.arg(port));
        QTRY_COMPARE_WITH_TIMEOUT(client->Label7->text(), Connected, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER"_s, kWait);
        // A client's arrival doesn't turn the serving window's status into the connected text; it
        // goes on naming the port as typed.
        QCOMPARE(server->Label7->text(), Listening + listenPortText);
        QCOMPARE(server->Text7->text(), u"USER"_s);
        QVERIFY(!server->Text3->isEnabled());
    }

    void shouldReadPortBoxOfTheOtherRole()
    {
        auto server = openWindow();
        auto client = openWindow();
        const QString port = QString::number(freeTcpPort());

        // The listen port typed in the Server role, Listen clicked in the Client role.
        listenThroughControls(*server, port);
        // The helper has already clicked Listen, so that listening is closed again before the role
        // changes. The Listen click further down then has to read the port out of a box that is
        // disabled but still holds its text.
        click(server->Command3);
        click(server->Option1);
        QVERIFY(!server->Text2->isEnabled());
        click(server->Command1);
        QCOMPARE(server->Label7->text(), Listening + port);

        // The connect port typed in the Client role, Connect clicked in the Server role.
        typeInto(client->Text4, u"127.0.0.1"_s);
        typeInto(client->Text1, port);
        // The same from the other side: the Server role disables the connect port box, and Connect
        // still has to use what it contains.
        click(client->Option2);
        QVERIFY(!client->Text1->isEnabled());
        click(client->Command2);
        QTRY_COMPARE_WITH_TIMEOUT(client->Label7->text(), Connected, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER"_s, kWait);
    }

    void shouldMoveToNewPortWhenListeningAgain()
    {
        auto server = openWindow();
        const QString first = QString::number(freeTcpPort());
        QString second = QString::number(freeTcpPort());
        // Nothing holds on to the first free port, so the system may hand out the same one again.
        // Up to ten more draws look for a different one, and the check after the loop stops the
        // test if none turned up.
        for (int i = 0; i < 10 && second == first; ++i)
            second = QString::number(freeTcpPort());
        QVERIFY(first != second);

        listenThroughControls(*server, first);
        listenThroughControls(*server, second);
        QCOMPARE(server->Label7->text(), Listening + second);

        // Being refused on the first port shows that the old listener is gone, not merely joined
        // by a second one.
        RawPeer refused;
        QVERIFY(!refused.connectTo(first.toUShort(), kWait));
        RawPeer taken;
        QVERIFY(taken.connectTo(second.toUShort(), kWait));
        QTRY_VERIFY_WITH_TIMEOUT(server->Winsock1->isConnected(), kWait);
    }

    void shouldRefuseSecondClientAndKeepFirst()
    {
        auto server = openWindow();
        auto client = openWindow();
        auto latecomer = openWindow();
        const quint16 port = freeTcpPort();
        QVERIFY(linkThroughControls(*server, *client, port));

        connectThroughControls(*latecomer, u"127.0.0.1"_s, QString::number(port));
        // A serving window stops listening once it has its client, so the latecomer's attempt
        // fails. Its status line stays at the connecting text, and the tool tip is where the
        // failure shows.
        QTRY_VERIFY_WITH_TIMEOUT(!shownToolTip(latecomer->Label7).isEmpty(), kWait);
        QCOMPARE(latecomer->Label7->text(), Connecting);

        QCOMPARE(client->Label7->text(), Connected);
        QCOMPARE(server->Label7->text(), Listening + QString::number(port));
        sendLine(*client, u"still here"_s);
        // The greeting has no line end, so the first chat line stands right behind it in the log.
        // The exact match also shows that the latecomer left nothing there.
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>still here\r\n"_s, kWait);
    }

    void shouldCloseFromEitherSideWithEitherControl_data()
    {
        QTest::addColumn<Side>("closer");
        QTest::addColumn<Command>("command");

        QTest::newRow("server, Close button") << Server << CloseButton;
        QTest::newRow("server, close picture") << Server << ClosePicture;
        QTest::newRow("client, Close button") << Client << CloseButton;
        QTest::newRow("client, close picture") << Client << ClosePicture;
    }

    void shouldCloseFromEitherSideWithEitherControl()
    {
        QFETCH(Side, closer);
        QFETCH(Command, command);
        auto server = openWindow();
        auto client = openWindow();
        QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        Form1 &closing = closer == Server ? *server : *client;
        Form1 &peer = closer == Server ? *client : *server;
        // Kept from before the close, so that the later comparison proves the peer's status really
        // changed to the closed text rather than having shown it all along.
        const QString peerStatus = peer.Label7->text();
        QSignalSpy peerBoxes(&peer, &Form1::messageBoxShown);

        // Twice: a second close gives the same as the first.
        for (int round = 0; round < 2; ++round) {
            if (command == CloseButton) {
                // The Close button is on the first tab and the close picture on the second, and a
                // control must be visible before it can be clicked.
                showTab(closing, 0);
                click(closing.Command3);
            } else {
                showTab(closing, 1);
                click(closing.Image3);
                // Waiting for the box without answering it leaves the notice open, so the state
                // behind it can be examined. The box is answered only after that.
                QMessageBox *box = waitForMessageBox(closing);
                QVERIFY(box);
                // The other steps are done while the notice is up.
                QCOMPARE(closing.Label7->text(), Closed);
                QVERIFY(closing.Text3->isEnabled());
                const AnsweredBox notice = answerMessageBox(closing);
                QCOMPARE(notice.text, u"Your connection has been closed!"_s);
                QCOMPARE(notice.title, u"Kelvanto Chat"_s);
            }
            QCOMPARE(closing.Label7->text(), Closed);
            QVERIFY(closing.Text3->isEnabled());
            QVERIFY(!closing.Winsock1->isConnected());
            QVERIFY(!closing.Winsock1->isListening());
        }

        QTRY_COMPARE_WITH_TIMEOUT(peer.Label7->text(), Closed, kWait);
        QVERIFY(peerStatus != Closed);
        // A close by the other end leaves the screen name box locked and raises no message box;
        // unlocking takes a Close by this window's own user.
        QVERIFY(!peer.Text3->isEnabled());
        QCOMPARE(peerBoxes.count(), 0);
    }

    void shouldShowNoticeWhenClosePictureFindsNothingOpen()
    {
        auto window = openWindow();
        showTab(*window, 1);
        click(window->Image3);
        const AnsweredBox notice = answerMessageBox(*window);
        QVERIFY(notice.shown);
        QCOMPARE(notice.text, u"Your connection has been closed!"_s);
        QCOMPARE(notice.title, u"Kelvanto Chat"_s);
        // The notice doesn't block the rest of the desktop, unlike the error for an empty address,
        // which is system modal.
        QVERIFY(!notice.systemModal);
        QCOMPARE(window->Label7->text(), Closed);
        QVERIFY(window->Text3->isEnabled());
    }

    void shouldShowClosedWhenRawPeerGoes_data()
    {
        QTest::addColumn<Side>("windowSide");
        QTest::addColumn<bool>("reset");

        QTest::newRow("window serves, peer closes") << Server << false;
        QTest::newRow("window serves, peer resets") << Server << true;
        QTest::newRow("window connected, peer closes") << Client << false;
        QTest::newRow("window connected, peer resets") << Client << true;
    }

    void shouldShowClosedWhenRawPeerGoes()
    {
        QFETCH(Side, windowSide);
        QFETCH(bool, reset);
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkWithRawPeer(*window, windowSide, peer, kWait));
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);

        peer.send("last words\r\n");
        if (reset) {
            // Let the words arrive first: a reset throws away what is unread.
            QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text().endsWith(u"last words\r\n"_s), true, kWait);
            peer.reset();
        } else {
            // disconnectFromHost() writes out what is still waiting before it closes, so this
            // branch needs no wait for the words to arrive first.
            peer.socket->disconnectFromHost();
        }

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Closed, kWait);
        QVERIFY(window->Text5->text().endsWith(u"last words\r\n"_s));
        QVERIFY(!window->Text3->isEnabled());
        QCOMPARE(boxes.count(), 0);

        // The user's Close unlocks the screen name box.
        click(window->Command3);
        QCOMPARE(window->Label7->text(), Closed);
        QVERIFY(window->Text3->isEnabled());
    }

    void shouldDropOldPeerBeforeListeningOrConnecting_data()
    {
        QTest::addColumn<Side>("actor");
        QTest::addColumn<Command>("command");

        QTest::newRow("server listens again") << Server << ListenButton;
        QTest::newRow("server connects elsewhere") << Server << ConnectButton;
        QTest::newRow("client connects again") << Client << ConnectButton;
        QTest::newRow("client starts listening") << Client << ListenButton;
    }

    void shouldDropOldPeerBeforeListeningOrConnecting()
    {
        QFETCH(Side, actor);
        QFETCH(Command, command);
        auto server = openWindow();
        auto client = openWindow();
        const quint16 port = freeTcpPort();
        QVERIFY(linkThroughControls(*server, *client, port));
        Form1 &acting = actor == Server ? *server : *client;
        Form1 &peer = actor == Server ? *client : *server;

        // Declared outside the branch so that its connection lasts until the end of the test. If
        // it went away with the branch, the acting window would see its new peer leave.
        RawPeer elsewhere;
        if (command == ListenButton) {
            // The server asks for the very port it was just serving on, so the old connection must
            // not stand in the way of listening there again. A client that starts to listen gets a
            // port of its own.
            const QString listenPort = QString::number(actor == Server ? port : freeTcpPort());
            listenThroughControls(acting, listenPort);
            QCOMPARE(acting.Label7->text(), Listening + listenPort);
            QVERIFY(acting.Winsock1->isListening());
        } else {
            const quint16 otherPort = elsewhere.listen();
            connectThroughControls(acting, u"127.0.0.1"_s, QString::number(otherPort));
            QVERIFY(elsewhere.waitForClient(kWait));
            QTRY_COMPARE_WITH_TIMEOUT(elsewhere.received, QByteArray("USER"), kWait);
            QCOMPARE(acting.Label7->text(), Connected);
        }
        QTRY_COMPARE_WITH_TIMEOUT(peer.Label7->text(), Closed, kWait);
        // Dropping the old peer on the way to a new command doesn't leave the name box unlocked,
        // as a Close by the user would.
        QVERIFY(!acting.Text3->isEnabled());
    }

    void shouldSetEchoNameOnlyOnConnect()
    {
        auto window = openWindow();
        // A port that was free a moment ago, with no listener behind it. Connecting there fails,
        // which shows that the echo name is taken on the click and not on success.
        const QString nobody = QString::number(freeTcpPort());

        typeInto(window->Text3, u"Ann"_s);
        listenThroughControls(*window, QString::number(freeTcpPort()));
        QCOMPARE(window->Text7->text(), u"USER"_s);
        click(window->Command3);
        // The echo name is still "USER" although "Ann" has been typed and used for listening. It
        // changes to "Bob" with the Connect below and keeps that value even after "Cy" is typed.
        QCOMPARE(window->Text7->text(), u"USER"_s);

        typeInto(window->Text3, u"Bob"_s);
        connectThroughControls(*window, u"127.0.0.1"_s, nobody);
        QCOMPARE(window->Text7->text(), u"Bob"_s);
        click(window->Command3);

        // Later Listen, Close, close picture and an empty address keep it.
        typeInto(window->Text3, u"Cy"_s);
        listenThroughControls(*window, QString::number(freeTcpPort()));
        QCOMPARE(window->Text7->text(), u"Bob"_s);
        showTab(*window, 1);
        click(window->Image3);
        QVERIFY(answerMessageBox(*window).shown);
        QCOMPARE(window->Text7->text(), u"Bob"_s);
        connectThroughControls(*window, QString(), nobody);
        QVERIFY(answerMessageBox(*window).shown);
        QCOMPARE(window->Text7->text(), u"Bob"_s);
    }

    void shouldChangeNothingWhenAddressIsEmpty_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("fresh window") << false;
        QTest::newRow("open connection") << true;
    }

    void shouldChangeNothingWhenAddressIsEmpty()
    {
        QFETCH(bool, linked);
        auto server = openWindow();
        auto client = openWindow();
        // A linked window has its name box locked, so only the fresh one gets a new name. There
        // "Zed" differs from the echo name, so a Connect that ran on past the address check would
        // show in Text7.
        if (linked)
            QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        else
            typeInto(client->Text3, u"Zed"_s);
        const QString status = client->Label7->text();
        const QString echoName = client->Text7->text();
        const bool unlocked = client->Text3->isEnabled();

        // 1 is a valid port, which leaves the empty address as the one thing to complain about.
        connectThroughControls(*client, QString(), u"1"_s);
        const AnsweredBox error = answerMessageBox(*client);
        QVERIFY(error.shown);
        QCOMPARE(error.text, u"You must enter something for an ip address"_s);
        QCOMPARE(error.title, u"Error"_s);
        QVERIFY(error.systemModal);

        QCOMPARE(client->Label7->text(), status);
        QCOMPARE(client->Text7->text(), echoName);
        QCOMPARE(client->Text3->isEnabled(), unlocked);
        // An unchanged status line alone could hide a dead connection, so a line is sent through
        // to the server as well.
        if (linked) {
            QVERIFY(client->Winsock1->isConnected());
            sendLine(*client, u"still here"_s);
            QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>still here\r\n"_s, kWait);
            QVERIFY(server->Label7->text().startsWith(Listening));
        }
    }

    void shouldCountBlanksAsAnAddress()
    {
        auto window = openWindow();
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);
        // Three blanks are not an empty text, so they pass the check that stops an empty address.
        // The attempt goes ahead with all its effects: status, echo name and locked name box.
        connectThroughControls(*window, u"   "_s, QString::number(freeTcpPort()));
        QCOMPARE(window->Label7->text(), Connecting);
        QCOMPARE(window->Text7->text(), u"Guest"_s);
        QVERIFY(!window->Text3->isEnabled());
        // The host is not found; the reason goes to the tool tip only.
        QTRY_VERIFY_WITH_TIMEOUT(!shownToolTip(window->Label7).isEmpty(), kWait);
        QCOMPARE(window->Label7->text(), Connecting);
        // The accessible description repeats the tool tip after "Status: "; with no tool tip it is
        // the bare word "Status".
        QCOMPARE(window->Label7->accessibleDescription(), u"Status: "_s + shownToolTip(window->Label7));
        QCOMPARE(boxes.count(), 0);
    }

    void shouldKeepConnectingWhenConnectPortIsNoNumber_data() { noPortNumberRows(); }

    void shouldKeepConnectingWhenConnectPortIsNoNumber()
    {
        QFETCH(QString, portText);
        auto window = openWindow();
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);

        connectThroughControls(*window, u"127.0.0.1"_s, portText);
        QCOMPARE(window->Label7->text(), Connecting);
        QCOMPARE(window->Text7->text(), u"Guest"_s);
        QVERIFY(!window->Text3->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!shownToolTip(window->Label7).isEmpty(), kWait);
        const QString reason = shownToolTip(window->Label7);
        // For "abc" the reason has to quote "abc". Empty and blank texts are left out, since
        // finding an empty text proves nothing and blanks can't be told from those between words.
        if (!portText.trimmed().isEmpty())
            QVERIFY2(reason.contains(portText), qPrintable(reason));
        QCOMPARE(window->Label7->accessibleDescription(), u"Status: "_s + reason);
        QCOMPARE(window->Label7->text(), Connecting);
        QCOMPARE(boxes.count(), 0);
    }

    void shouldDropOpenConnectionEvenWhenConnectPortIsNoNumber()
    {
        auto server = openWindow();
        auto client = openWindow();
        QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        // Connect drops the open connection before the port text is found to be useless. Listen
        // works the other way round: it refuses a bad port first and leaves the connection alone.
        connectThroughControls(*client, u"127.0.0.1"_s, u"abc"_s);
        QCOMPARE(client->Label7->text(), Connecting);
        QTRY_COMPARE_WITH_TIMEOUT(server->Label7->text(), Closed, kWait);
    }

    void shouldRefuseListenPortThatIsNoNumber_data() { noPortNumberRows(); }

    void shouldRefuseListenPortThatIsNoNumber()
    {
        QFETCH(QString, portText);
        auto server = openWindow();
        auto client = openWindow();
        QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        const QString status = server->Label7->text();

        listenThroughControls(*server, portText);
        const AnsweredBox error = answerMessageBox(*server);
        QVERIFY(error.shown);
        // The port appears exactly as typed: "12 34" gives "12 34 is not a port number from 1 to
        // 65535.", and an empty box gives a message that starts with a blank.
        QCOMPARE(error.text, portText + u" is not a port number from 1 to 65535."_s);
        QCOMPARE(error.title, u"Kelvanto Chat"_s);

        // Nothing else: the connection stays open, the window as it was.
        QCOMPARE(server->Label7->text(), status);
        QVERIFY(!server->Text3->isEnabled());
        QVERIFY(server->Winsock1->isConnected());
        sendLine(*client, u"still here"_s);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>still here\r\n"_s, kWait);
        QCOMPARE(client->Label7->text(), Connected);
    }

    void shouldLeaveFreshWindowAsItWasWhenListenPortIsNoNumber()
    {
        auto window = openWindow();
        listenThroughControls(*window, u"abc"_s);
        QVERIFY(answerMessageBox(*window).shown);
        // The status line has had no text so far, and a refused port doesn't give it one, not even
        // the closed text.
        QVERIFY(window->Label7->text().isEmpty());
        QVERIFY(window->Text3->isEnabled());
        QVERIFY(!window->Winsock1->isListening());
    }

    void shouldKeepConnectingWhenNobodyListens()
    {
        auto window = openWindow();
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);
        typeInto(window->Text3, u"Ann"_s);
        // The failed attempt stays in the connecting state, with the name box locked, until the
        // user closes it. The window doesn't go back by itself.
        connectThroughControls(*window, u"127.0.0.1"_s, QString::number(freeTcpPort()));

        QTRY_VERIFY_WITH_TIMEOUT(!shownToolTip(window->Label7).isEmpty(), kWait);
        QCOMPARE(window->Label7->text(), Connecting);
        QCOMPARE(window->Label7->accessibleDescription(), u"Status: "_s + shownToolTip(window->Label7));
        QVERIFY(!window->Text3->isEnabled());
        QCOMPARE(window->Text7->text(), u"Ann"_s);
        QCOMPARE(boxes.count(), 0);

        click(window->Command3);
        QCOMPARE(window->Label7->text(), Closed);
        QVERIFY(window->Text3->isEnabled());
    }

    void shouldReportWhyItCannotListen_data()
    {
        QTest::addColumn<QString>("portForm");
        QTest::addColumn<bool>("linked");
        // Held by the command line to an address that is not this machine's,
        // rather than listening on every address where the port is in use.
        QTest::addColumn<bool>("heldAway");

        QTest::newRow("port in use, fresh window") << u"%1"_s << false << false;
        QTest::newRow("port in use, blanks around") << u" %1 "_s << false << false;
        QTest::newRow("port in use, open connection") << u"%1"_s << true << false;
        QTest::newRow("address not on this machine") << u"%1"_s << false << true;
    }

    void shouldReportWhyItCannotListen()
    {
        QFETCH(QString, portForm);
        QFETCH(bool, linked);
        QFETCH(bool, heldAway);
        const QHostAddress away = addressNotOnThisMachine();
        // The null address means that no example address is foreign to this machine, so the
        // failure this row needs can't be brought about here.
        if (heldAway && away.isNull())
            QSKIP("every address set aside for examples is this machine's own");
        auto server = openWindow();
        auto client = openWindow();
        if (linked)
            QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        // Lives until the test ends and so keeps its port taken. It asks for port 0, which lets
        // the system choose a free one.
        QTcpServer holder;
        if (heldAway)
            QVERIFY(holdToListenAddress(*server, away.toString()));
        else
            QVERIFY(holder.listen(QHostAddress::Any, 0));
        // The row with the foreign address uses a free port, so that the address remains the only
        // reason for the failure.
        const QString portText = portForm.arg(heldAway ? freeTcpPort() : holder.serverPort());

        listenThroughControls(*server, portText);
        // Here the port text was valid, so the old connection was already closed when listening
        // failed. The status shows that even before the message box is answered.
        QCOMPARE(server->Label7->text(), Closed);
        QVERIFY(server->Text3->isEnabled());
        const AnsweredBox error = answerMessageBox(*server);
        QVERIFY(error.shown);
        QCOMPARE(error.title, u"Kelvanto Chat"_s);
        const QString head = u"Cannot listen on port "_s + portText + u": "_s;
        // Requires some reason between the head and the final full stop. For port 5000 the head is
        // 28 characters long, so the whole message must have at least 30.
        QVERIFY2(error.text.startsWith(head) && error.text.endsWith(u'.') && error.text.size() > head.size() + 1,
                 qPrintable(error.text));
        // The reason names the address that could not be had.
        if (heldAway)
            QVERIFY2(error.text.endsWith(u" ("_s + away.toString() + u")."_s), qPrintable(error.text));
        QVERIFY(!server->Winsock1->isListening());
        if (linked)
            QTRY_COMPARE_WITH_TIMEOUT(client->Label7->text(), Closed, kWait);
    }

    void shouldTakeClientOnlyOnListenAddress_data()
    {
        QTest::addColumn<QString>("listenAddress"); // the command line's; empty: none given
        QTest::addColumn<QString>("clientAddress"); // where the client knocks
        QTest::addColumn<bool>("taken");

        QTest::newRow("every address, client on 127.0.0.2") << QString() << u"127.0.0.2"_s << true;
        QTest::newRow("every address, client on ::1") << QString() << u"::1"_s << true;
        QTest::newRow("127.0.0.1, client on 127.0.0.1") << u"127.0.0.1"_s << u"127.0.0.1"_s << true;
        QTest::newRow("127.0.0.1, client on 127.0.0.2") << u"127.0.0.1"_s << u"127.0.0.2"_s << false;
        QTest::newRow("127.0.0.1, client on ::1") << u"127.0.0.1"_s << u"::1"_s << false;
        QTest::newRow("::1, client on ::1") << u"::1"_s << u"::1"_s << true;
        QTest::newRow("::1, client on 127.0.0.1") << u"::1"_s << u"127.0.0.1"_s << false;
        QTest::newRow("[::1], client on ::1") << u"[::1]"_s << u"::1"_s << true;
        QTest::newRow("[::1], client on 127.0.0.1") << u"[::1]"_s << u"127.0.0.1"_s << false;
        QTest::newRow("localhost, client on 127.0.0.1") << u"localhost"_s << u"127.0.0.1"_s << true;
        QTest::newRow("localhost, client on 127.0.0.2") << u"localhost"_s << u"127.0.0.2"_s << false;
    }

    void shouldTakeClientOnlyOnListenAddress()
    {
        QFETCH(QString, listenAddress);
        QFETCH(QString, clientAddress);
        QFETCH(bool, taken);
        // A colon marks an IPv6 address, with or without brackets. The rows with "localhost" have
        // none and run without an IPv6 loopback too.
        if ((listenAddress.contains(u':') || clientAddress.contains(u':')) && !hasIPv6Loopback())
            QSKIP("no IPv6 loopback here");

        auto server = openWindow();
        QVERIFY(holdToListenAddress(*server, listenAddress));
        const QString port = QString::number(freeTcpPort());
        listenThroughControls(*server, port);
        QCOMPARE(server->Label7->text(), Listening + port);

        RawPeer client;
        QCOMPARE(client.connectTo(port.toUShort(), kWait, QHostAddress(clientAddress)), taken);
        if (taken) {
            // The server's peer is the client's own end of the connection, so the tool tip must
            // show the client's local address and local port, not the port it knocked on.
            QTRY_COMPARE_WITH_TIMEOUT(
                server->Label7->toolTip(),
                Status::connectedWith(client.socket->localAddress().toString(), client.socket->localPort()), kWait);
        } else {
            // Refused means that the system found no listener at that address. A window that
            // accepted the client and then dropped it would give a different picture.
            QCOMPARE(client.socket->error(), QAbstractSocket::ConnectionRefusedError);
            // Still waiting for a client where it listens.
            QVERIFY(server->Winsock1->isListening());
            QVERIFY(server->Label7->toolTip().isEmpty());
        }
        QCOMPARE(server->Label7->text(), Listening + port);
    }

    void shouldConnectByHostNameOrIPv6_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("host name") << u"localhost"_s;
        QTest::newRow("IPv6 loopback") << u"::1"_s;
        QTest::newRow("IPv4 loopback") << u"127.0.0.1"_s;
    }

    void shouldConnectByHostNameOrIPv6()
    {
        QFETCH(QString, address);
        auto server = openWindow();
        auto client = openWindow();
        const QString port = QString::number(freeTcpPort());
        listenThroughControls(*server, port);
        connectThroughControls(*client, address, port);
        QTRY_COMPARE_WITH_TIMEOUT(client->Label7->text(), Connected, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER"_s, kWait);
        // Whom it is linked with: the address the name led to, the port asked for.
        const QString tip = client->Label7->toolTip();
        // "localhost" may lead to either loopback address, depending on the system, so both are
        // allowed here. A literal address has to come back as itself.
        QVERIFY2(tip == Status::connectedWith(u"::1"_s, port.toUShort())
                     || tip == Status::connectedWith(u"127.0.0.1"_s, port.toUShort()),
                 qPrintable(tip));
        if (address != u"localhost"_s)
            QCOMPARE(tip, Status::connectedWith(address, port.toUShort()));
    }

    void shouldTakeWhatClientSentBeforeBeingAccepted_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closesAtOnce");
        QTest::addColumn<QString>("log");

        QTest::newRow("sends") << QByteArray("USER<Bob>early\r\n") << false << u"USER<Bob>early\r\n"_s;
        QTest::newRow("sends and closes") << QByteArray("USER<Bob>bye\r\n") << true << u"USER<Bob>bye\r\n"_s;
        // A line cut short by the close stays as far as it came; a lone
        // first byte of a character shows as its Windows-1252 character.
        QTest::newRow("closes inside a character") << QByteArray("<Bob>caf\xc3") << true << u"<Bob>caf\u00c3"_s;
    }

    void shouldTakeWhatClientSentBeforeBeingAccepted()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closesAtOnce);
        QFETCH(QString, log);
        auto server = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*server, QString::number(port));

        // The connection, the text and, in some rows, the close are all complete before the
        // window's event loop runs. When the window accepts, the data is already there and no
        // further arrival can be counted on to announce it.
        PlainClient client(port);
        QVERIFY(client.isConnected());
        QVERIFY(client.send(sent));
        if (closesAtOnce)
            client.close();

        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), log, kWait);
        if (closesAtOnce)
            QTRY_COMPARE_WITH_TIMEOUT(server->Label7->text(), Closed, kWait);
        else
            QCOMPARE(server->Label7->text(), Listening + QString::number(port));
        // Repeated after the status has settled, so text added to the log by the close would be
        // noticed.
        QCOMPARE(server->Text5->text(), log);
    }

    void shouldServeOnlyOneOfTwoClientsKnockingTogether()
    {
        auto server = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*server, QString::number(port));
        // Both are waiting before the window handles the first.
        PlainClient first(port);
        PlainClient second(port);
        QVERIFY(first.isConnected() && second.isConnected());
        QVERIFY(first.send("<A>one\r\n"));
        QVERIFY(second.send("<B>two\r\n"));

        QTRY_VERIFY_WITH_TIMEOUT(!server->Text5->text().isEmpty(), kWait);
        // Listening ends once a client has been taken, while the status line goes on showing the
        // port.
        QTRY_VERIFY_WITH_TIMEOUT(!server->Winsock1->isListening(), kWait);
        QVERIFY(server->Winsock1->isConnected());
        // One client's line, whole, and nothing of the other's.
        const QString log = server->Text5->text();
        // Which of the two gets served is left open. What counts is that the log holds one
        // complete line and no piece of the other.
        QVERIFY2(log == u"<A>one\r\n"_s || log == u"<B>two\r\n"_s, qPrintable(log));
        QCOMPARE(server->Label7->text(), Listening + QString::number(port));
    }

    void shouldDeliverEverythingSentBeforeClosing_data()
    {
        QTest::addColumn<Command>("command");

        QTest::newRow("Close button") << CloseButton;
        QTest::newRow("close picture") << ClosePicture;
        QTest::newRow("Listen button") << ListenButton;
        QTest::newRow("Connect button") << ConnectButton;
    }

    void shouldDeliverEverythingSentBeforeClosing()
    {
        QFETCH(Command, command);
        auto window = openWindow();
        RawPeer peer;
        const quint16 port = peer.listen();
        connectThroughControls(*window, u"127.0.0.1"_s, QString::number(port));
        QVERIFY(peer.waitForClient(kWait));
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Connected, kWait);

        // More than the system takes at once, so some is still waiting in the
        // window when the close comes.
        QByteArray expected("USER");
        showTab(*window, 1);
        // Forty lines of this length come to 1,200,434 bytes with names, numbers, line ends and
        // the greeting. The number at the end of each body makes a lost, repeated or swapped line
        // show up.
        const QString body = QString(30000, u'x');
        for (int i = 0; i < 40; ++i) {
            window->Text6->setText(body + QString::number(i));
            QTest::keyClick(window->Text6, Qt::Key_Return);
            expected += "<Guest>" + body.toLatin1() + QByteArray::number(i) + "\r\n";
        }
        // Declared before the switch so that it is still listening while the old connection
        // delivers the rest of its text.
        RawPeer other;
        switch (command) {
        case CloseButton:
            showTab(*window, 0);
            click(window->Command3);
            break;
        case ClosePicture:
            // The lines were typed on this same tab, so the picture can be clicked without
            // changing tabs first.
            click(window->Image3);
            QVERIFY(answerMessageBox(*window).shown);
            break;
        case ListenButton: listenThroughControls(*window, QString::number(freeTcpPort())); break;
        case ConnectButton: connectThroughControls(*window, u"127.0.0.1"_s, QString::number(other.listen())); break;
        }

        QTRY_VERIFY_WITH_TIMEOUT(peer.disconnected, 60000);
        // The sizes come first because QCOMPARE prints both, which tells how much is missing. The
        // contents go through QVERIFY, which prints the expression instead of more than a megabyte
        // of text.
        QCOMPARE(peer.received.size(), expected.size());
        QVERIFY(peer.received == expected);
    }

    void shouldCloseConnectionWhenWindowGoes()
    {
        auto server = openWindow();
        auto client = openWindow();
        QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        // Destroys the window without any click on Close. Its connection has to end with it, which
        // the server notices like any other departure of its peer.
        client.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server->Label7->text(), Closed, kWait);
    }

    void shouldNameThePeerWhileConnected_data()
    {
        QTest::addColumn<Side>("side");
        QTest::newRow("the window serves") << Server;
        QTest::newRow("the window connected") << Client;
    }

    void shouldNameThePeerWhileConnected()
    {
        QFETCH(Side, side);
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkWithRawPeer(*window, side, peer, kWait));
        // The port as the window sees it: a peer that connected to the window has a local port
        // picked by the system, while a peer the window connected to is known by the port it
        // listens on.
        const quint16 peerPort = side == Server ? peer.socket->localPort() : peer.server.serverPort();
        const QString named = Status::connectedWith(u"127.0.0.1"_s, peerPort);
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->toolTip(), named, kWait);
        QCOMPARE(window->Label7->accessibleDescription(), u"Status: "_s + named);
        // The status line itself keeps its text in both roles.
        QVERIFY(window->Label7->text()
                == (side == Server ? Listening + QString::number(window->Winsock1->LocalPort()) : Connected));

        // Once the peer has gone, it is named no more.
        peer.socket->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Closed, kWait);
        QVERIFY(window->Label7->toolTip().isEmpty());
        QCOMPARE(window->Label7->accessibleDescription(), u"Status"_s);
    }

    void shouldTellWhatBecomesOfTextSentBeforeAClose_data()
    {
        QTest::addColumn<bool>("peerReads");
        QTest::newRow("the peer reads it all") << true;
        QTest::newRow("the peer reads none of it") << false;
    }

    void shouldTellWhatBecomesOfTextSentBeforeAClose()
    {
        QFETCH(bool, peerReads);
        // A short stall time lets the window give up on the silent peer well within kWait.
        // cleanup() puts the default back, as the setting would otherwise reach into the next
        // test.
        SocketComponent::setCloseStallMs(1500);
        auto window = openWindow();
        StalledPeer peer;
        QVERIFY(linkWithStalledPeer(*window, peer));
        // 7 + 1,048,576 + 2 = 1,048,585 characters, all ASCII, so size() is also the number of
        // bytes on the wire. The upper limit for the lost bytes further down relies on that.
        const QString line = u"<Guest>"_s + QString(1024 * 1024, u'z') + u"\r\n"_s;
        // Goes straight to the socket component, past the entry line. True here means the text was
        // taken for sending, not that the peer has it.
        QVERIFY(window->Winsock1->SendData(line));

        click(window->Command3);
        // The status says closed at once, although the text is still on its way; the tool tip is
        // what tells the two apart.
        QCOMPARE(window->Label7->text(), Closed);
        // The user can see that text is still going out.
        const QString going = u"The text sent before the close is still being delivered."_s;
        QCOMPARE(window->Label7->toolTip(), going);
        QCOMPARE(window->Label7->accessibleDescription(), u"Status: "_s + going);

        if (peerReads) {
            QVERIFY(peer.readToTheEnd(4 * kWait));
            // No error together with the complete text means that the stream came to an orderly
            // end. After delivery the tool tip clears and the log gets no entry.
            QCOMPARE(peer.error, 0);
            QCOMPARE(peer.received, line.toUtf8());
            QTRY_VERIFY_WITH_TIMEOUT(window->Label7->toolTip().isEmpty(), kWait);
            QVERIFY(window->Text5->text().isEmpty());
        } else {
            // Given up and cut: the user is told how much never got there.
            static const QRegularExpression told(u"^([0-9,]+) bytes of the text sent did not reach the peer\\.$"_s);
            QTRY_VERIFY_WITH_TIMEOUT(told.match(window->Label7->toolTip()).hasMatch(), kWait);
            // The commas that group the digits have to go before the conversion: "1,048,585" would
            // not parse and would give 0, while "1048585" does.
            const qint64 lost = told.match(window->Label7->toolTip()).captured(1).remove(u',').toLongLong();
            // The system's own buffers may have taken part of the text, so the count can be lower
            // than the whole line, but it must be above zero.
            QVERIFY(lost > 0 && lost <= line.size());
            QCOMPARE(window->Text5->text(), window->Label7->toolTip() + u"\r\n"_s);
            QVERIFY(peer.readToTheEnd());
            // The cut reaches the peer as a reset rather than a normal end, so the peer can tell
            // that the text is incomplete.
            QCOMPARE(peer.error, ECONNRESET);
        }
    }

    void shouldClearFailureReasonOnNextCommand_data()
    {
        QTest::addColumn<Command>("command");

        QTest::newRow("Listen button") << ListenButton;
        QTest::newRow("Connect button") << ConnectButton;
        QTest::newRow("Close button") << CloseButton;
        QTest::newRow("close picture") << ClosePicture;
    }

    void shouldClearFailureReasonOnNextCommand()
    {
        QFETCH(Command, command);
        auto window = openWindow();
        // Nobody listens on this port, so the attempt fails and leaves the reason in the tool tip
        // that the command below has to clear.
        connectThroughControls(*window, u"127.0.0.1"_s, QString::number(freeTcpPort()));
        QTRY_VERIFY_WITH_TIMEOUT(!window->Label7->toolTip().isEmpty(), kWait);

        RawPeer peer;
        switch (command) {
        case ListenButton: listenThroughControls(*window, QString::number(freeTcpPort())); break;
        case ConnectButton: connectThroughControls(*window, u"127.0.0.1"_s, QString::number(peer.listen())); break;
        case CloseButton: click(window->Command3); break;
        case ClosePicture:
            showTab(*window, 1);
            click(window->Image3);
            QVERIFY(answerMessageBox(*window).shown);
            break;
        }
        // Checked without a wait, because the command itself must clear the reason. After Connect,
        // the tool tip naming the new peer can't be there yet, as that connection still needs the
        // event loop to complete.
        QVERIFY(window->Label7->toolTip().isEmpty());
        QCOMPARE(window->Label7->accessibleDescription(), u"Status"_s);
        if (command == ConnectButton) {
            // The new connection's tool tip takes the place of the old reason.
            QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Connected, kWait);
            QCOMPARE(window->Label7->toolTip(), Status::connectedWith(u"127.0.0.1"_s, peer.server.serverPort()));
        }
    }
};

// QTEST_MAIN creates the application object that widgets and their event loop need. The moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(ConnectionControlTest)
#include "tst_connectioncontrol.moc"
