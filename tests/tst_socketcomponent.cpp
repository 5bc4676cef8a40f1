/*
 * Drives SocketComponent over real loopback connections and checks its return values, its signals
 * and the bytes that cross. A Link holds one component and its peer: a connection request is
 * answered with Close and then Accept, Events takes the data at each arrival and logs the signals
 * in order, and FarEnd gathers what the component sent. Tests open a Link as an accepted or an
 * outgoing connection, act at one end and wait for the effect at the other. The waits run the
 * event loop, on which both ends depend.
 */
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <sys/socket.h>

#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;

namespace {

// Milliseconds for one wait; it ends sooner when its condition holds.
constexpr int kWait = 20000;

// The other end of a connection: a plain socket of the test's own that keeps
// every byte it receives.
class FarEnd
{
public:
    // Null until adopt() gives it a socket, which seesClose() counts as closed.
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;

    // Takes ownership of connection, whether it is a new socket or one that a server handed out.
    void adopt(QTcpSocket *connection)
    {
        // A socket from QTcpServer is a child of that server. Link destroys its server before its
        // peer, so with the parent kept the socket would be deleted twice.
        connection->setParent(nullptr);
        socket.reset(connection);
        // Small writes leave at once instead of being gathered, which the tests that cut a
        // character in two rely on.
        connection->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The lambda holds this, so a FarEnd has to stay in place while its socket lives.
        QObject::connect(connection, &QIODevice::readyRead, connection,
                         [this, connection] { received += connection->readAll(); });
        // Bytes that came before the signal was connected may raise no further readyRead, so they
        // are fetched here.
        received += connection->readAll();
    }

    // Connects to port on host; false when the connection is refused.
    bool connectTo(const QHostAddress &host, quint16 port)
    {
        adopt(new QTcpSocket);
        socket->connectToHost(host, port);
        (void)QTest::qWaitFor(
            [&] {
                // A refusal leads back to UnconnectedState, so waiting for either state ends a
                // refused attempt at once and not after kWait.
                return socket->state() == QAbstractSocket::ConnectedState
                       || socket->state() == QAbstractSocket::UnconnectedState;
            },
            kWait);
        return socket->state() == QAbstractSocket::ConnectedState;
    }

    void send(const QByteArray &bytes)
    {
        socket->write(bytes);
        // Hands the bytes to the system right away, without a turn of the event loop.
        socket->flush();
    }

    // The component's close has reached this end.
    bool seesClose() const { return !socket || socket->state() == QAbstractSocket::UnconnectedState; }

    // Drops the connection with a reset instead of a close.
    void reset() { resetConnection(*socket); }
};

// What the component raises, with the data taken as the chat exchange takes
// it: all of it, at each arrival.
struct Events
{
    // The names of the events in the order they came. A failed connect is not among them; it goes
    // to failures.
    QStringList log;
    // One entry for each arrival, so a test can tell how the data was divided; text is the same
    // data joined.
    QStringList pieces;
    QString text;
    int connects = 0;
    int requests = 0;
    int closes = 0;
    QStringList failures;

    explicit Events(SocketComponent &component)
    {
        // The component is the context of these connections, so they end when it is destroyed.
        QObject::connect(&component, &SocketComponent::dataArrival, &component, [this, &component] {
            QString arrived;
            // Takes what is there, so a later GetData() by a test has to come back empty.
            component.GetData(arrived);
            pieces << arrived;
            text += arrived;
            log << QStringLiteral("data");
        });
        QObject::connect(&component, &SocketComponent::connectCompleted, &component, [this] {
            ++connects;
            log << QStringLiteral("connect");
        });
        QObject::connect(&component, &SocketComponent::connectionRequest, &component, [this] {
            ++requests;
            log << QStringLiteral("request");
        });
        QObject::connect(&component, &SocketComponent::peerClosed, &component, [this] {
            ++closes;
            log << QStringLiteral("close");
        });
        QObject::connect(&component, &SocketComponent::connectFailed, &component,
                         [this](const QString &reason) { failures << reason; });
    }
};

// A component with the window's handling of a connection request, and one
// peer: a client that it accepted, or a server that it connected to.
struct Link
{
    // Has to stand before events, whose initializer already uses the component.
    std::unique_ptr<SocketComponent> component = std::make_unique<SocketComponent>();
    Events events{*component};
    FarEnd peer;
    QTcpServer server; // the peer's side of an outgoing connection
    quint16 port = 0;
    // Noted by the request's handler between Close and Accept.
    bool stillListeningAfterClose = false;
    bool accepted = false;

    Link()
    {
        // As the window does: Close, then Accept the request that came.
        QObject::connect(component.get(), &SocketComponent::connectionRequest, component.get(), [this](int id) {
            // Close ends the listening, yet the id of the request has to stay good for the Accept
            // that follows.
            component->Close();
            stillListeningAfterClose = component->isListening();
            accepted = component->Accept(id);
        });
    }

    bool listen(quint16 onPort = 0)
    {
        // Zero asks for a port that is free just now. The number is kept, so that clients and
        // later checks can find it.
        port = onPort ? onPort : freeTcpPort();
        component->setLocalPort(port);
        return port != 0 && component->Listen();
    }

    // The component listens, and a client of the test's own knocks.
    bool acceptFrom(const QHostAddress &host = QHostAddress(QHostAddress::LocalHost), quint16 onPort = 0)
    {
        // The order matters: the client can only knock once the component listens.
        if (!listen(onPort) || !peer.connectTo(host, port))
            return false;
        // The system completes a connection before the listening program takes it, so the peer may
        // be connected while the component still has the request to handle.
        return QTest::qWaitFor([&] { return component->isConnected(); }, kWait);
    }

    // The component connects to a server of the test's own.
    bool connectTo(const QString &host = QStringLiteral("127.0.0.1"),
                   const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost))
    {
        // Port 0 lets the system choose, and the number is read back for Connect(), which takes it
        // as text.
        if (!server.listen(serverAddress, 0))
            return false;
        port = server.serverPort();
        if (!component->Connect(host, QString::number(port)))
            return false;
        // Both sides have to be ready: the component has told of its connection, and the server
        // has a socket to hand over. Without the second, nextPendingConnection() would give null.
        if (!QTest::qWaitFor([&] { return events.connects == 1 && server.hasPendingConnections(); }, kWait))
            return false;
        peer.adopt(server.nextPendingConnection());
        return component->isConnected();
    }

    // Lets a data row choose the direction, so one test body covers both.
    bool open(bool outgoing) { return outgoing ? connectTo() : acceptFrom(); }
};

// Nothing listens on port of host: a client is refused.
bool refusesConnections(quint16 port, const QHostAddress &host = QHostAddress(QHostAddress::LocalHost))
{
    // A probe that gets through also ends the wait, and its error is then not a refusal, so the
    // result is false. On a port where the component listens the probe would count as a client, so
    // this belongs where no listener is expected.
    QTcpSocket probe;
    probe.connectToHost(host, port);
    (void)QTest::qWaitFor(
        [&] {
            return probe.state() == QAbstractSocket::UnconnectedState
                   || probe.state() == QAbstractSocket::ConnectedState;
        },
        kWait);
    return probe.error() == QAbstractSocket::ConnectionRefusedError;
}

// A long chat text with characters of every UTF-8 length.
QString bigText(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<Guest>line %1: grüße, € and \U0001F600 to all\r\n").arg(i);
    return text;
}

// Adds one row for each direction. The bool is what Link::open() expects as outgoing.
void addModeRows(const char *name)
{
    QTest::newRow(qPrintable(QStringLiteral("%1, accepted").arg(QLatin1String(name)))) << false;
    QTest::newRow(qPrintable(QStringLiteral("%1, outgoing").arg(QLatin1String(name)))) << true;
}

} // namespace

// The window's TCP socket component against plain sockets on the loopback.
class SocketComponentTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldAcceptClientOnEveryAddress_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost);
        QTest::newRow("IPv6") << QHostAddress(QHostAddress::LocalHostIPv6);
    }

    void shouldAcceptClientOnEveryAddress()
    {
        QFETCH(QHostAddress, address);
        if (address.protocol() == QAbstractSocket::IPv6Protocol && !hasIPv6Loopback())
            QSKIP("no IPv6 loopback here");

        Link link;
        // No listen addresses are set, which stands for every address, so the same call has to
        // serve the IPv4 and the IPv6 client.
        QVERIFY(link.listen());
        QVERIFY(link.component->isListening());
        QCOMPARE(link.component->LocalPort(), int(link.port));
        QVERIFY(link.peer.connectTo(address, link.port));
        QTRY_VERIFY_WITH_TIMEOUT(link.component->isConnected(), kWait);
        QCOMPARE(link.events.requests, 1);
        // The request's handler closed first: Accept took the client all the same.
        QVERIFY(link.accepted);
        QVERIFY(!link.stillListeningAfterClose);
        QVERIFY(!link.component->isListening());

        link.peer.send("hello\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(link.events.text, QStringLiteral("hello\r\n"), kWait);
        // Starts with text in it, to show that GetData() empties its argument when nothing is
        // waiting.
        QString again = QStringLiteral("left over");
        link.component->GetData(again);
        QVERIFY(again.isEmpty()); // each byte once

        QVERIFY(link.component->SendData(QStringLiteral("hi\r\n")));
        QTRY_COMPARE_WITH_TIMEOUT(link.peer.received, QByteArray("hi\r\n"), kWait);

        link.component->Close();
        QTRY_VERIFY_WITH_TIMEOUT(link.peer.seesClose(), kWait);
        QVERIFY(!link.component->isConnected());
        QVERIFY(refusesConnections(link.port));
        QCOMPARE(link.events.closes, 0); // this side closed, not the peer
    }

    void shouldAcceptClientOnlyOnListenAddresses_data()
    {
        QTest::addColumn<QHostAddress>("client");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("client on 127.0.0.1") << QHostAddress(QHostAddress::LocalHost) << true;
        QTest::newRow("client on ::1") << QHostAddress(QHostAddress::LocalHostIPv6) << true;
        QTest::newRow("client on 127.0.0.2") << QHostAddress(QStringLiteral("127.0.0.2")) << false;
    }

    // Held to both loopback addresses, as a name such as localhost may stand for.
    void shouldAcceptClientOnlyOnListenAddresses()
    {
        QFETCH(QHostAddress, client);
        QFETCH(bool, accepted);
        if (!hasIPv6Loopback())
            QSKIP("no IPv6 loopback here");
        const QList<QHostAddress> loopbacks{QHostAddress(QHostAddress::LocalHostIPv6),
                                            QHostAddress(QHostAddress::LocalHost)};

        Link link;
        link.component->setListenAddresses(loopbacks);
        QVERIFY(link.listen());
        QCOMPARE(link.peer.connectTo(client, link.port), accepted);
        if (accepted) {
            QTRY_VERIFY_WITH_TIMEOUT(link.component->isConnected(), kWait);
            QCOMPARE(link.component->peerAddress(), client.toString());
            // One peer at a time: taking it stopped listening on both.
            QVERIFY(!link.component->isListening());
            for (const QHostAddress &address : loopbacks)
                QVERIFY(refusesConnections(link.port, address));
        } else {
            QCOMPARE(link.peer.socket->error(), QAbstractSocket::ConnectionRefusedError);
            // The refused client has left the listener as it was: still open, with no request
            // raised.
            QVERIFY(link.component->isListening());
            QCOMPARE(link.events.requests, 0);
        }
    }

    void shouldConnectToServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QHostAddress>("serverAddress");
        QTest::newRow("IPv4 address") << "127.0.0.1" << QHostAddress(QHostAddress::LocalHost);
        QTest::newRow("IPv6 address") << "::1" << QHostAddress(QHostAddress::LocalHostIPv6);
        QTest::newRow("host name") << "localhost" << QHostAddress(QHostAddress::LocalHost);
    }

    void shouldConnectToServer()
    {
        QFETCH(QString, host);
        QFETCH(QHostAddress, serverAddress);
        if (serverAddress.protocol() == QAbstractSocket::IPv6Protocol && !hasIPv6Loopback())
            QSKIP("no IPv6 loopback here");

        Link link;
        QVERIFY(link.connectTo(host, serverAddress));
        QCOMPARE(link.events.connects, 1);
        QVERIFY(link.events.failures.isEmpty());

        QVERIFY(link.component->SendData(QStringLiteral("<Guest>hi\r\n")));
        QTRY_COMPARE_WITH_TIMEOUT(link.peer.received, QByteArray("<Guest>hi\r\n"), kWait);
        link.peer.send("<Host>hello\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(link.events.text, QStringLiteral("<Host>hello\r\n"), kWait);

        link.component->Close();
        QTRY_VERIFY_WITH_TIMEOUT(link.peer.seesClose(), kWait);
        QVERIFY(!link.component->isConnected());
        QCOMPARE(link.events.connects, 1);
        QCOMPARE(link.events.closes, 0);
    }

    void shouldLeaveNothingOpenAfterClose_data()
    {
        QTest::addColumn<QString>("state");

        // The test reads these names: the beginning says how the Link is opened, and the ending
        // "peer gone" adds a close by the peer. A new row needs a name that fits; "idle" opens
        // nothing.
        for (const char *state : {"idle", "listening", "connecting", "accepted", "connected", "accepted, peer gone",
                                  "connected, peer gone", "closed already"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }

    void shouldLeaveNothingOpenAfterClose()
    {
        QFETCH(QString, state);

        Link link;
        bool hadPeer = false;
        if (state == QLatin1String("listening")) {
            QVERIFY(link.listen());
        } else if (state == QLatin1String("connecting")) {
            QVERIFY(link.server.listen(QHostAddress::LocalHost, 0));
            link.port = link.server.serverPort();
            // No wait follows, so the Close below comes while the connection is still being made.
            QVERIFY(link.component->Connect(QStringLiteral("127.0.0.1"), QString::number(link.port)));
        } else if (state.startsWith(QLatin1String("accepted"))) {
            QVERIFY(link.acceptFrom());
            hadPeer = true;
        } else if (state.startsWith(QLatin1String("connected"))) {
            QVERIFY(link.connectTo());
            hadPeer = true;
        } else if (state == QLatin1String("closed already")) {
            QVERIFY(link.acceptFrom());
            link.component->Close();
            hadPeer = true;
        }
        if (state.endsWith(QLatin1String("peer gone"))) {
            link.peer.socket->disconnectFromHost();
            // Waits until the close was reported, so that Close() meets a connection already known
            // to be over.
            QTRY_COMPARE_WITH_TIMEOUT(link.events.closes, 1, kWait);
        }

        link.component->Close();

        QVERIFY(!link.component->isListening());
        QVERIFY(!link.component->isConnected());
        if (hadPeer)
            QTRY_VERIFY_WITH_TIMEOUT(link.peer.seesClose(), kWait);
        if (state == QLatin1String("connecting")) {
            // The connection that was under way, if the server saw it at all,
            // is dropped, and it completes nothing on this side.
            if (link.server.waitForNewConnection(0) || link.server.hasPendingConnections()) {
                link.peer.adopt(link.server.nextPendingConnection());
                QTRY_VERIFY_WITH_TIMEOUT(link.peer.seesClose(), kWait);
            }
            // An attempt that was closed must not be reported as completed later.
            QCOMPARE(link.events.connects, 0);
        }
        // The question makes sense where the component itself had listened on the port. In the
        // connecting and connected rows the port belongs to the test's own server, which still
        // listens, and in the idle row it is 0.
        if (link.port != 0 && state != QLatin1String("connecting") && !state.startsWith(QLatin1String("connected")))
            QVERIFY(refusesConnections(link.port));
        QString nothing;
        link.component->GetData(nothing);
        QVERIFY(nothing.isEmpty());
        QVERIFY(!link.component->SendData(QStringLiteral("lost?")));
        // The count stays where the peer left it: the component's own Close adds no close event.
        QCOMPARE(link.events.closes, state.endsWith(QLatin1String("peer gone")) ? 1 : 0);
    }

    void shouldLetSystemRefuseSecondClientAfterAccept_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("second knocks later") << false;
        QTest::newRow("both knock at once") << true;
    }

    void shouldLetSystemRefuseSecondClientAfterAccept()
    {
        QFETCH(bool, atOnce);

        Link link;
        QVERIFY(link.listen());
        QTcpSocket second;
        if (atOnce) {
            // Both before the component hears of either.
            link.peer.adopt(new QTcpSocket);
            // Both calls just start an attempt and return; the event loop first runs in the wait
            // below.
            link.peer.socket->connectToHost(QHostAddress::LocalHost, link.port);
            second.connectToHost(QHostAddress::LocalHost, link.port);
            QTRY_VERIFY_WITH_TIMEOUT(link.component->isConnected(), kWait);
        } else {
            // Listens once more on the same port, which the component has to allow. Without the
            // port argument listen() would pick a new one.
            QVERIFY(link.acceptFrom(QHostAddress(QHostAddress::LocalHost), link.port));
            second.connectToHost(QHostAddress::LocalHost, link.port);
        }
        // Refused, or closed at once: it never gets a connection that lasts.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, kWait);
        // The second client is turned away without a request, so the window is not asked about it.
        QCOMPARE(link.events.requests, 1);

        // The one accepted goes on, whichever of the two it was.
        QTcpSocket *first =
            link.peer.socket->state() == QAbstractSocket::ConnectedState ? link.peer.socket.get() : nullptr;
        QVERIFY(first);
        QVERIFY(link.component->SendData(QStringLiteral("only you\r\n")));
        QTRY_COMPARE_WITH_TIMEOUT(link.peer.received, QByteArray("only you\r\n"), kWait);
        link.peer.send("me\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(link.events.text, QStringLiteral("me\r\n"), kWait);
        QCOMPARE(link.events.closes, 0);
    }

    void shouldShowCharacterSplitOverTwoArrivalsWhole_data()
    {
        QTest::addColumn<QString>("text");
        // The count includes the "a" in front. "aéb" is 61 C3 A9 62, so a cut of 2 leaves C3 in
        // the first arrival and A9 in the next.
        QTest::addColumn<int>("cut"); // bytes in the first arrival

        const QString twoBytes = QStringLiteral("aéb");
        const QString threeBytes = QStringLiteral("a€b");
        const QString fourBytes = QStringLiteral("a\U0001F600b");
        QTest::newRow("é after its 1st byte") << twoBytes << 2;
        QTest::newRow("€ after its 1st byte") << threeBytes << 2;
        QTest::newRow("€ after its 2nd byte") << threeBytes << 3;
        QTest::newRow("emoji after its 1st byte") << fourBytes << 2;
        QTest::newRow("emoji after its 2nd byte") << fourBytes << 3;
        QTest::newRow("emoji after its 3rd byte") << fourBytes << 4;
    }

    void shouldShowCharacterSplitOverTwoArrivalsWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, cut);

        Link link;
        QVERIFY(link.acceptFrom());
        const QByteArray bytes = text.toUtf8();
        link.peer.send(bytes.left(cut));
        // Waits for the first arrival before sending the rest; otherwise both parts could come as
        // one and nothing would be cut.
        QTRY_VERIFY_WITH_TIMEOUT(!link.events.pieces.isEmpty(), kWait);
        QCOMPARE(link.events.text, QStringLiteral("a")); // the cut character waits for the rest
        link.peer.send(bytes.mid(cut));
        QTRY_COMPARE_WITH_TIMEOUT(link.events.text, text, kWait);
        QVERIFY(link.events.pieces.size() >= 2);
    }

    void shouldDeliverDataBeforePeerClose_data()
    {
        // reset chooses between an abrupt end and an orderly one. oursWaiting sends a text before
        // the peer goes, oursLate sends one just after.
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("oursWaiting");
        QTest::addColumn<bool>("oursLate");

        const QByteArray big = bigText(8000).toUtf8(); // far more than the read buffer holds
        for (bool outgoing : {false, true}) {
            const char *mode = outgoing ? "outgoing" : "accepted";
            // Adds its case for the current direction, with the direction in the row's name. The
            // last two flags are off unless given.
            auto row = [&](const char *name, const QByteArray &sent, const QString &shown, bool reset,
                           bool oursWaiting = false, bool oursLate = false) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(mode))))
                    << outgoing << sent << shown << reset << oursWaiting << oursLate;
            };
            row("a line, then close", "<Host>bye\r\n", QStringLiteral("<Host>bye\r\n"), false);
            row("a big text, then close", big, QString::fromUtf8(big), false);
            // E2 82 is the start of a euro sign that never gets its last byte. At the close
            // nothing more can come, so the two bytes appear as separate characters, U+00E2 and
            // U+201A, instead of being lost.
            row("a cut character, then close", "bye \xE2\x82", QStringLiteral("bye \u00E2\u201A"), false);
            row("a line, then reset", "<Host>gone\r\n", QStringLiteral("<Host>gone\r\n"), true);
            row("nothing, then reset", QByteArray(), QString(), true);
            row("nothing, then close", QByteArray(), QString(), false);
            // The peer goes before a text of ours, handed over a moment ago, got out.
            row("a line, then reset, ours on its way", "<Host>gone\r\n", QStringLiteral("<Host>gone\r\n"), true, true);
            row("a line, then close, ours on its way", "<Host>bye\r\n", QStringLiteral("<Host>bye\r\n"), false, true);
            // A text of ours handed over after the peer's reset came, before it was heard of.
            row("a line, then reset, ours after it", "<Host>gone\r\n", QStringLiteral("<Host>gone\r\n"), true, false,
                true);
        }
    }

    void shouldDeliverDataBeforePeerClose()
    {
        QFETCH(bool, outgoing);
        QFETCH(QByteArray, sent);
        QFETCH(QString, shown);
        QFETCH(bool, reset);
        QFETCH(bool, oursWaiting);
        QFETCH(bool, oursLate);

        Link link;
        QVERIFY(link.open(outgoing));
        if (oursWaiting)
            QVERIFY(link.component->SendData(QStringLiteral("USER")));
        // Some rows expect an empty text, so the start value has to differ from it; otherwise a
        // close that was not raised would look right.
        QString textAtClose = QStringLiteral("<no close>");
        // Takes the text at the moment of the close. Data delivered only afterwards would show as
        // a difference.
        QObject::connect(link.component.get(), &SocketComponent::peerClosed, link.component.get(),
                         [&] { textAtClose = link.events.text; });

        link.peer.send(sent);
        if (reset) {
            // Only what has left the peer can arrive before its reset.
            QTRY_COMPARE_WITH_TIMEOUT(link.peer.socket->bytesToWrite(), qint64(0), kWait);
            link.peer.reset();
        } else {
            link.peer.socket->disconnectFromHost();
        }
        if (oursLate) {
            const QStringList before = link.events.log;
            // The result is not checked, because the component may or may not know of the reset by
            // now.
            link.component->SendData(QStringLiteral("<Guest>are you there?\r\n"));
            // An event raised from within SendData() would run the caller's handlers while it is
            // still in the call.
            QCOMPARE(link.events.log, before); // no event raised inside the call
        }

        QTRY_COMPARE_WITH_TIMEOUT(link.events.closes, 1, kWait);
        QCOMPARE(textAtClose, shown);
        // Nothing may follow the close, neither late data nor a second close.
        QCOMPARE(link.events.log.last(), QStringLiteral("close"));
        QCOMPARE(link.events.log.count(QStringLiteral("close")), 1);
        QVERIFY(!link.component->isConnected());
        QVERIFY(!link.component->SendData(QStringLiteral("too late")));
    }

    void shouldDeliverWhatClientSentBeforeItWasAccepted()
    {
        // The client writes and leaves before the request is even handled.
        Link link;
        QVERIFY(link.listen());
        link.peer.adopt(new QTcpSocket);
        link.peer.socket->connectToHost(QHostAddress::LocalHost, link.port);
        // The socket is still connecting. It keeps the bytes until it is connected, and its
        // disconnect waits until they are written, so none of these calls blocks.
        link.peer.socket->write("<Guest>quick\r\n");
        link.peer.socket->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(link.events.closes, 1, kWait);
        QCOMPARE(link.events.requests, 1);
        // The data has to survive the Close that the request's handler makes before Accept.
        QCOMPARE(link.events.text, QStringLiteral("<Guest>quick\r\n"));
        QCOMPARE(link.events.log.last(), QStringLiteral("close"));
    }

    void shouldListenAgainRightAfterClose_data()
    {
        QTest::addColumn<QString>("before");

        // The test picks its branch by these names, by the whole name or by its ending, so a new
        // row has to fit that.
        for (const char *before :
             {"listening", "accepted", "accepted, peer gone", "accepted, sending", "connected elsewhere"})
            QTest::newRow(before) << QString::fromLatin1(before);
    }

    void shouldListenAgainRightAfterClose()
    {
        QFETCH(QString, before);

        Link link;
        // Chosen before anything is opened, since the port used before the Close has to be the one
        // listened on after it.
        const quint16 port = freeTcpPort();
        QVERIFY(port != 0);
        if (before == QLatin1String("listening")) {
            QVERIFY(link.listen(port));
        } else if (before == QLatin1String("connected elsewhere")) {
            QVERIFY(link.connectTo());
        } else {
            QVERIFY(link.acceptFrom(QHostAddress(QHostAddress::LocalHost), port));
            if (before.endsWith(QLatin1String("peer gone"))) {
                link.peer.socket->disconnectFromHost();
                QTRY_COMPARE_WITH_TIMEOUT(link.events.closes, 1, kWait);
            }
            // About 970 kB handed over with no wait, so that Close comes while the text is still
            // on its way to the old peer.
            if (before.endsWith(QLatin1String("sending")))
                QVERIFY(link.component->SendData(bigText(20000)));
        }

        link.component->Close();
        link.component->setLocalPort(port);
        // Has to succeed although a connection of the same port may still be timing out in the
        // system or delivering its last data.
        QVERIFY2(link.component->Listen(), qPrintable(link.component->errorString()));

        FarEnd next;
        QVERIFY(next.connectTo(QHostAddress(QHostAddress::LocalHost), port));
        QTRY_VERIFY_WITH_TIMEOUT(link.component->isConnected(), kWait);
        QVERIFY(link.component->SendData(QStringLiteral("welcome\r\n")));
        QTRY_VERIFY_WITH_TIMEOUT(next.received.endsWith("welcome\r\n"), kWait);
        // Exactly the welcome: nothing of the text meant for the earlier peer may reach this one.
        QCOMPARE(next.received, QByteArray("welcome\r\n"));
        next.send("thanks\r\n");
        // Compared by its ending, because events.text runs on over several connections.
        QTRY_VERIFY_WITH_TIMEOUT(link.events.text.endsWith(QStringLiteral("thanks\r\n")), kWait);
    }

    void shouldSendEverythingWholeAndInOrder_data()
    {
        QTest::addColumn<bool>("outgoing");
        addModeRows("texts");
    }

    void shouldSendEverythingWholeAndInOrder()
    {
        QFETCH(bool, outgoing);

        Link link;
        QVERIFY(link.open(outgoing));
        // Short texts stand before, between and after a text of about 1.9 MB. One that overtook
        // the big text or was mixed into it would break the comparison.
        const QStringList texts{QStringLiteral("USER"),
                                QStringLiteral("<Guest>one\r\n"),
                                bigText(40000),
                                QStringLiteral("<Guest>\U0001F600\r\n"),
                                bigText(3),
                                QStringLiteral("<Guest>last\r\n")};
        QByteArray expected;
        for (const QString &text : texts) {
            QVERIFY(link.component->SendData(text));
            expected += text.toUtf8();
        }
        // The sizes are compared while waiting, which is cheap and tells how much is missing; the
        // content is compared once, afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(link.peer.received.size(), expected.size(), kWait);
        QVERIFY(link.peer.received == expected);
    }

    void shouldStillDeliverQueuedDataOnClose_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<bool>("listenAtOnce");
        QTest::addColumn<bool>("peerTalks");

        for (bool outgoing : {false, true}) {
            const QString mode = QLatin1String(outgoing ? "outgoing" : "accepted");
            QTest::newRow(qPrintable(QStringLiteral("close, %1").arg(mode))) << outgoing << false << false;
            QTest::newRow(qPrintable(QStringLiteral("close and listen again, %1").arg(mode)))
                << outgoing << true << false;
            QTest::newRow(qPrintable(QStringLiteral("close while the peer still sends, %1").arg(mode)))
                << outgoing << false << true;
        }
    }

    void shouldStillDeliverQueuedDataOnClose()
    {
        QFETCH(bool, outgoing);
        QFETCH(bool, listenAtOnce);
        QFETCH(bool, peerTalks);

        Link link;
        QVERIFY(link.open(outgoing));
        // About 4.9 MB, and Close follows with no turn of the event loop in between, so the
        // component still has data to deliver when it is told to close.
        const QString text = bigText(100000);
        QVERIFY(link.component->SendData(QStringLiteral("<Guest>first\r\n")));
        QVERIFY(link.component->SendData(text));
        link.component->Close();
        // The new listener has to work beside the old connection, which is still delivering.
        if (listenAtOnce) {
            link.component->setLocalPort(freeTcpPort());
            QVERIFY(link.component->Listen());
        }
        // For the caller the connection is over at once, though its last bytes are still going
        // out.
        QVERIFY(!link.component->isConnected());
        // A TCP socket closed with unread input answers with a reset, which can cost the other end
        // data that it has not read yet. So the component has to cope with incoming lines while it
        // finishes.
        if (peerTalks) {
            // Lines that the peer sends while the last data is under way.
            for (int i = 0; i < 100; ++i)
                link.peer.send("<Host>still typing\r\n");
        }

        const QByteArray expected = QStringLiteral("<Guest>first\r\n").toUtf8() + text.toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(link.peer.seesClose(), kWait);
        // The socket may still hold bytes that the lambda of adopt() has not taken when the close
        // is seen.
        link.peer.received += link.peer.socket->readAll();
        QCOMPARE(link.peer.received.size(), expected.size());
        QVERIFY(link.peer.received == expected);
    }

    void shouldReportWhyConnectFailed_data()
    {
        QTest::addColumn<QString>("portText");
        QTest::addColumn<bool>("refusedAtOnce");

        // The text is a placeholder here: the test puts in a free port number. The row "empty"
        // really passes an empty text, and refusedAtOnce tells the two apart.
        QTest::newRow("nobody listens") << "" << false;
        QTest::newRow("no number") << "abc" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("zero") << "0" << true;
        // One above 65535, the highest number that 16 bits hold.
        QTest::newRow("too big") << "65536" << true;
        QTest::newRow("negative") << "-1" << true;
        // The whole text has to be a number; its first digits must not be taken as port 12.
        QTest::newRow("number and letters") << "12ab" << true;
    }

    void shouldReportWhyConnectFailed()
    {
        QFETCH(QString, portText);
        QFETCH(bool, refusedAtOnce);

        Link link;
        if (!refusedAtOnce)
            portText = QString::number(freeTcpPort());
        const bool started = link.component->Connect(QStringLiteral("127.0.0.1"), portText);
        // A bad port text makes Connect() return false. For a good one it returns true, and the
        // refusal comes later, but both report exactly one failure through the signal.
        QCOMPARE(started, !refusedAtOnce);
        QTRY_COMPARE_WITH_TIMEOUT(link.events.failures.size(), 1, kWait);
        const QString reason = link.events.failures.first();
        QVERIFY(!reason.trimmed().isEmpty());
        // The reason has to let the user see what was typed, such as "abc" in quotes, or begin
        // with it.
        if (refusedAtOnce)
            QVERIFY2(reason.contains(QLatin1Char('"') + portText + QLatin1Char('"')) || reason.startsWith(portText),
                     qPrintable(reason));
        QCOMPARE(link.events.connects, 0);
        QCOMPARE(link.events.closes, 0); // a failed connect is no close of a peer
        QVERIFY(!link.component->isConnected());

        // The component is ready for what comes next.
        QVERIFY(link.acceptFrom());
    }

    void shouldTellWhyItCannotListen_data()
    {
        QTest::addColumn<QList<QHostAddress>>("listenAddresses"); // none: every address
        QTest::addColumn<QHostAddress>("occupied"); // where another server holds the port, if anywhere
        QTest::addColumn<QString>("named"); // the address that the reason names, if any

        const QHostAddress v4(QHostAddress::LocalHost);
        const QHostAddress v6(QHostAddress::LocalHostIPv6);
        QTest::newRow("port in use, every address")
            << QList<QHostAddress>() << QHostAddress(QHostAddress::Any) << QString();
        QTest::newRow("port in use on one of two addresses") << QList<QHostAddress>{v6, v4} << v4 << v4.toString();
        const QHostAddress away = addressNotOnThisMachine();
        QTest::newRow("address not on this machine") << QList<QHostAddress>{away} << QHostAddress() << away.toString();
    }

    void shouldTellWhyItCannotListen()
    {
        QFETCH(QList<QHostAddress>, listenAddresses);
        QFETCH(QHostAddress, occupied);
        QFETCH(QString, named);
        if (listenAddresses.contains(QHostAddress(QHostAddress::LocalHostIPv6)) && !hasIPv6Loopback())
            QSKIP("no IPv6 loopback here");
        // addressNotOnThisMachine() gives a null address when it finds none to use, and then the
        // row has nothing to test.
        if (listenAddresses.contains(QHostAddress()))
            QSKIP("every address set aside for examples is this machine's own");

        QTcpServer occupant;
        // Holds the port for the length of the test. A null address means that nobody does, and
        // the failure comes from the listen address alone.
        if (!occupied.isNull())
            QVERIFY(occupant.listen(occupied, 0));
        const quint16 port = occupied.isNull() ? freeTcpPort() : occupant.serverPort();
        SocketComponent component;
        component.setListenAddresses(listenAddresses);
        component.setLocalPort(port);
        QVERIFY(!component.Listen());
        QVERIFY(!component.errorString().isEmpty());
        if (!named.isEmpty())
            QVERIFY2(component.errorString().endsWith(QStringLiteral(" (%1)").arg(named)),
                     qPrintable(component.errorString()));
        QVERIFY(!component.isListening());
        // Nothing is left listening where it could be had.
        for (const QHostAddress &address : listenAddresses)
            if (address.isLoopback() && address != occupied)
                QVERIFY(refusesConnections(port, address));
    }

    void shouldDropEverythingWithTheComponent_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("listening") << "listening";
        QTest::newRow("accepted") << "accepted";
        QTest::newRow("connected") << "connected";
    }

    void shouldDropEverythingWithTheComponent()
    {
        QFETCH(QString, state);

        Link link;
        if (state == QLatin1String("listening"))
            QVERIFY(link.listen());
        else
            QVERIFY(link.open(state == QLatin1String("connected")));
        const quint16 port = link.port;
        // Destroyed without a Close() first, so the destructor alone has to free the port or end
        // the connection.
        link.component.reset();
        if (state == QLatin1String("listening"))
            QVERIFY(refusesConnections(port));
        else
            QTRY_VERIFY_WITH_TIMEOUT(link.peer.seesClose(), kWait);
    }

    void shouldGiveOwnAddress()
    {
        // The IPv4 addresses that count as this machine's own: on an interface that is up and
        // running and is not loopback.
        QStringList candidates;
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &interface : interfaces) {
            const auto flags = interface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
                || flags.testFlag(QNetworkInterface::IsLoopBack))
                continue;
            const auto entries = interface.addressEntries();
            for (const QNetworkAddressEntry &entry : entries) {
                if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                    candidates << entry.ip().toString();
            }
        }
        const QString own = SocketComponent::LocalIP();
        if (candidates.isEmpty()) {
            // With no network there is still an answer, the loopback address.
            QCOMPARE(own, QStringLiteral("127.0.0.1"));
        } else {
            // A machine may have several addresses; which one is given is left open, as long as it
            // is on the list.
            QVERIFY2(candidates.contains(own), qPrintable(own + QLatin1String(" not in ") + candidates.join(',')));
            QVERIFY(!QHostAddress(own).isLoopback());
        }
        QCOMPARE(QHostAddress(own).protocol(), QAbstractSocket::IPv4Protocol);
    }
};

QTEST_MAIN(SocketComponentTest)
#include "tst_socketcomponent.moc"
