#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace ChatTesting::Status;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 30000;

enum Command { ListenButton, ConnectButton };
enum Failure { Refused, PortInUse, HostNotFound, PeerReset };

// The files this process holds open, and how many of them are sockets.
struct OpenFiles
{
    qsizetype all = 0;
    qsizetype sockets = 0;
};

OpenFiles openFiles()
{
    OpenFiles files;
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        ++files.all;
        if (QFile::symLinkTarget(fds.filePath(fd)).contains(u"socket:["_s))
            ++files.sockets;
    }
    return files;
}

// A peer that takes nothing until told to: what the window sends piles up
// in the window's own buffers.
struct SlowPeer
{
    QTcpSocket socket;
    QByteArray received;
    bool sawClose = false;

    SlowPeer()
    {
        socket.setReadBufferSize(4096);
        QObject::connect(&socket, &QAbstractSocket::disconnected, &socket, [this] { sawClose = true; });
    }
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(kWait);
    }
    void startReading()
    {
        QObject::connect(&socket, &QIODevice::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.setReadBufferSize(0);
        received += socket.readAll();
    }
};

// Two network namespaces of the test's own, joined by a virtual cable: the
// window's socket is made in one, netcat runs in the other, and pulling the
// cable on netcat's side makes the peer vanish without a word.
class VanishingPeer
{
public:
    const QString windowAddress = u"10.213.77.1"_s;

    ~VanishingPeer()
    {
        if (m_peer.state() != QProcess::NotRunning) {
            m_peer.kill();
            m_peer.waitForFinished(kWait);
        }
        if (m_rootNamespace >= 0) {
            setns(m_rootNamespace, CLONE_NEWNET);
            ::close(m_rootNamespace);
        }
        for (const QString &ns : std::as_const(m_namespaces))
            ip({u"netns"_s, u"del"_s, ns});
    }

    enum SetUp { Ready, NotAllowedHere, Broken };

    // Makes the namespaces and the cable. NotAllowedHere when the kernel
    // refuses them (to a user, or to a container's root without the
    // capabilities), Broken for anything else, such as a missing tool;
    // problem() tells why.
    SetUp setUp()
    {
        for (const auto &[tool, package] : {std::pair{"ip", "iproute2"}, std::pair{"nc", "netcat-openbsd"}}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                m_error = u"the tool %1 is not installed (Debian package %2): make deps installs it"_s.arg(
                    QLatin1String(tool), QLatin1String(package));
                return Broken;
            }
        }
        const QString id = QString::number(QCoreApplication::applicationPid());
        m_windowNs = u"kcw"_s + id;
        m_peerNs = u"kcp"_s + id;
        for (const QString &ns : {m_windowNs, m_peerNs}) {
            if (!ip({u"netns"_s, u"add"_s, ns}))
                return failure(u"cannot make a network namespace: "_s);
            m_namespaces << ns;
        }
        const QString windowEnd = m_windowNs, peerEnd = m_peerNs;
        const QList<QStringList> steps{
            {u"link"_s, u"add"_s, windowEnd, u"netns"_s, m_windowNs, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s,
             peerEnd, u"netns"_s, m_peerNs},
            {u"-n"_s, m_windowNs, u"addr"_s, u"add"_s, windowAddress + u"/30"_s, u"dev"_s, windowEnd},
            {u"-n"_s, m_peerNs, u"addr"_s, u"add"_s, u"10.213.77.2/30"_s, u"dev"_s, peerEnd},
            {u"-n"_s, m_windowNs, u"link"_s, u"set"_s, windowEnd, u"up"_s},
            {u"-n"_s, m_peerNs, u"link"_s, u"set"_s, peerEnd, u"up"_s},
        };
        for (const QStringList &step : steps)
            if (!ip(step))
                return failure(u"cannot set up the virtual cable: "_s);
        m_rootNamespace = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_rootNamespace < 0) {
            m_error = u"cannot open this process's network namespace"_s;
            return Broken;
        }
        return Ready;
    }
    QString problem() const { return m_error; }

    // Runs step with this thread in the window's namespace: a socket made
    // there stays there.
    template <typename Step>
    bool inWindowNamespace(Step step)
    {
        const int ns = open(qPrintable(u"/run/netns/"_s + m_windowNs), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) {
            if (ns >= 0)
                ::close(ns);
            return false;
        }
        ::close(ns);
        step();
        return setns(m_rootNamespace, CLONE_NEWNET) == 0;
    }

    // netcat in the peer's namespace connects to the window.
    bool connectPeer(quint16 port)
    {
        m_peer.start(u"ip"_s, {u"netns"_s, u"exec"_s, m_peerNs, u"nc"_s, windowAddress, QString::number(port)});
        return m_peer.waitForStarted(kWait);
    }
    void peerSays(const QByteArray &bytes) { m_peer.write(bytes); }
    QByteArray peerHeard() { return m_peer.readAllStandardOutput(); }

    // The cable is pulled on the peer's side: from now on nothing comes back.
    bool vanish() { return ip({u"-n"_s, m_peerNs, u"link"_s, u"set"_s, m_peerNs, u"down"_s}); }

private:
    // The last ip command failed: the kernel refused it, or it broke.
    SetUp failure(const QString &what)
    {
        const bool refused = m_error.contains(u"Operation not permitted"_s) || m_error.contains(u"Permission denied"_s);
        m_error.prepend(what);
        return refused ? NotAllowedHere : Broken;
    }

    bool ip(const QStringList &arguments)
    {
        QProcess process;
        // The system's error texts in English, whatever the user reads.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LC_ALL"_s, u"C"_s);
        process.setProcessEnvironment(environment);
        process.start(u"ip"_s, arguments);
        if (!process.waitForFinished(kWait) || process.exitCode() != 0) {
            m_error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            return false;
        }
        return true;
    }

    QProcess m_peer;
    QString m_windowNs, m_peerNs, m_error;
    QStringList m_namespaces;
    int m_rootNamespace = -1;
};

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Failure)

// Faults of the network and of the peer: the window keeps what arrived,
// tells the user, frees what it held and works again afterwards.
class FaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QMessageBox *>(); }

    void cleanup() { SocketComponent::setKeepAlive(SocketComponent::KeepAlive()); }

    void shouldKeepWhatArrivedWhenThePeerGoesMidLine_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("kept");

        for (Side side : {Server, Client}) {
            const char *role = side == Server ? "window serves" : "window connected";
            QTest::addRow("%s, half a line, reset", role)
                << side << true << QByteArray("<Peer>half a li") << u"<Peer>half a li"_s;
            QTest::addRow("%s, half a character, reset", role)
                << side << true << QByteArray("<Peer>caf\xc3") << u"<Peer>caf\u00c3"_s;
            QTest::addRow("%s, a line, close", role)
                << side << false << QByteArray("<Peer>bye\r\n") << u"<Peer>bye\r\n"_s;
            QTest::addRow("%s, half a character, close", role)
                << side << false << QByteArray("<Peer>\xe2\x82") << u"<Peer>\u00e2\u201a"_s;
        }
    }

    void shouldKeepWhatArrivedWhenThePeerGoesMidLine()
    {
        QFETCH(Side, side);
        QFETCH(bool, reset);
        QFETCH(QByteArray, sent);
        QFETCH(QString, kept);
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkWithRawPeer(*window, side, peer));
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);
        QString logAtClose = u"<no close>"_s;
        connect(window->Winsock1, &SocketComponent::peerClosed, window.get(),
                [&] { logAtClose = window->Text5->text(); });

        // The bytes leave, and the peer goes right after them.
        peer.send(sent);
        if (reset) {
            QTRY_COMPARE_WITH_TIMEOUT(peer.socket->bytesToWrite(), qint64(0), kWait);
            peer.reset();
        } else {
            peer.socket->disconnectFromHost();
        }

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Closed, kWait);
        // What arrived was in the log before the close was told.
        QCOMPARE(logAtClose, kept);
        QCOMPARE(window->Text5->text(), kept);
        QCOMPARE(boxes.size(), 0);
    }

    void shouldKeepWhatArrivedWhenThePeerResetsDuringALargeSend()
    {
        auto window = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*window, QString::number(port));
        SlowPeer peer;
        QVERIFY(peer.connectTo(port));
        QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);

        // The peer takes nothing, so most of a large send still waits in the
        // window when the peer's last words and its reset come in.
        QVERIFY(window->Winsock1->SendData(QString(16 * 1024 * 1024, u'z')));
        QCoreApplication::processEvents();
        peer.socket.write("<Peer>no time to rea");
        QVERIFY(peer.socket.waitForBytesWritten(kWait));
        resetConnection(peer.socket);

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Closed, kWait);
        // What arrived is kept, and the user is told what of the send was lost.
        static const QRegularExpression told(u"^<Peer>no time to rea\r\n([0-9,]+) bytes of the text sent did not "
                                             "reach the peer\\.\r\n$"_s);
        const QRegularExpressionMatch match = told.match(window->Text5->text());
        QVERIFY2(match.hasMatch(), qPrintable(window->Text5->text()));
        QVERIFY(match.captured(1).remove(u',').toLongLong() > 0);
    }

    void shouldNoticeAPeerThatVanishes_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::newRow("quiet connection, by keep-alive") << false;
        QTest::newRow("line on its way") << true;
    }

    void shouldNoticeAPeerThatVanishes()
    {
        QFETCH(bool, sending);
        VanishingPeer link;
        const VanishingPeer::SetUp setUp = link.setUp();
        if (setUp == VanishingPeer::NotAllowedHere)
            QSKIP(qPrintable(link.problem()));
        QVERIFY2(setUp == VanishingPeer::Ready, qPrintable(link.problem()));
        // A dead peer is noticed after 1 s of quiet and 3 probes 1 s apart.
        SocketComponent::setKeepAlive({1, 1, 3});

        auto window = openWindow();
        const quint16 port = freeTcpPort();
        QVERIFY(link.inWindowNamespace([&] { listenThroughControls(*window, QString::number(port)); }));
        QVERIFY(window->Winsock1->isListening());
        QVERIFY(link.connectPeer(port));
        QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);
        link.peerSays("<Peer>hi\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text(), u"<Peer>hi\r\n"_s, kWait);

        QVERIFY(link.vanish());
        if (sending)
            sendLine(*window, u"are you there?"_s);
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Closed, 2 * kWait);
        QVERIFY(!window->Winsock1->isConnected());
        // A line on its way never got there, and the user is told so.
        const QString lost = u"23 bytes of the text sent did not reach the peer."_s;
        QCOMPARE(window->Text5->text(),
                 sending ? u"<Peer>hi\r\n<Guest>are you there?\r\n"_s + lost + u"\r\n"_s : u"<Peer>hi\r\n"_s);
        QCOMPARE(window->Label7->toolTip(), sending ? lost : QString());

        // The window listens again at once.
        const quint16 next = freeTcpPort();
        listenThroughControls(*window, QString::number(next));
        RawPeer peer;
        QVERIFY(peer.connectTo(next, kWait));
        QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);
    }

    void shouldWorkAgainAfterAFailure_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::newRow("connection refused") << Refused;
        QTest::newRow("port in use") << PortInUse;
        QTest::newRow("host not found") << HostNotFound;
        QTest::newRow("peer reset") << PeerReset;
    }

    void shouldWorkAgainAfterAFailure()
    {
        QFETCH(Failure, failure);
        auto window = openWindow();
        auto other = openWindow();
        QTcpServer holder;
        RawPeer peer;
        switch (failure) {
        case Refused:
            connectThroughControls(*window, u"127.0.0.1"_s, QString::number(freeTcpPort()));
            QTRY_VERIFY_WITH_TIMEOUT(!window->Label7->toolTip().isEmpty(), kWait);
            break;
        case PortInUse:
            QVERIFY(holder.listen(QHostAddress::Any, 0));
            listenThroughControls(*window, QString::number(holder.serverPort()));
            QVERIFY(answerMessageBox(*window).shown);
            break;
        case HostNotFound:
            connectThroughControls(*window, u"no such host"_s, u"1234"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!window->Label7->toolTip().isEmpty(), kWait);
            break;
        case PeerReset:
            QVERIFY(linkWithRawPeer(*window, Server, peer));
            peer.reset();
            QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Closed, kWait);
            break;
        }

        // Linked again, lines cross both ways.
        QVERIFY(linkThroughControls(*window, *other, freeTcpPort()));
        // The old reason is gone: the tool tip names the new peer (its port is the system's choice).
        QVERIFY2(window->Label7->toolTip().startsWith(Status::ConnectedWith + u"127.0.0.1 port "_s),
                 qPrintable(window->Label7->toolTip()));
        sendLine(*other, u"back again"_s);
        QTRY_VERIFY_WITH_TIMEOUT(window->Text5->text().endsWith(u"USER<Guest>back again\r\n"_s), kWait);
        sendLine(*window, u"welcome"_s);
        QTRY_COMPARE_WITH_TIMEOUT(other->Text5->text(), u"<Guest>back again\r\n<Guest>welcome\r\n"_s, kWait);
    }

    void shouldStillDeliverALargeSendWhenListenOrConnectIsClicked_data()
    {
        QTest::addColumn<Command>("command");
        QTest::newRow("Listen clicked") << ListenButton;
        QTest::newRow("Connect clicked") << ConnectButton;
    }

    void shouldStillDeliverALargeSendWhenListenOrConnectIsClicked()
    {
        QFETCH(Command, command);
        auto window = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*window, QString::number(port));
        SlowPeer old;
        QVERIFY(old.connectTo(port));
        QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);

        // Far more than the system's buffers take: most of it still waits in
        // the window when the button is clicked.
        QByteArray expected;
        for (int i = 0; i < 32; ++i) {
            const QString line = u"<Guest>"_s + QString(1024 * 1024, QLatin1Char(char('a' + i % 26))) + u"\r\n"_s;
            QVERIFY(window->Winsock1->SendData(line));
            expected += line.toUtf8();
        }
        QCoreApplication::processEvents();

        RawPeer next;
        if (command == ListenButton) {
            const quint16 nextPort = freeTcpPort();
            listenThroughControls(*window, QString::number(nextPort));
            QVERIFY(next.connectTo(nextPort, kWait));
            QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);
        } else {
            connectThroughControls(*window, u"127.0.0.1"_s, QString::number(next.listen()));
            QVERIFY(next.waitForClient(kWait));
            QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Connected, kWait);
        }
        QVERIFY(!old.sawClose);

        // The old peer gets every byte, then the close.
        old.startReading();
        QTRY_VERIFY_WITH_TIMEOUT(old.sawClose, 4 * kWait);
        old.received += old.socket.readAll();
        QCOMPARE(old.received.size(), expected.size());
        QVERIFY(old.received == expected);

        // Meanwhile the new connection carries lines both ways.
        next.send("<Next>hi\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(window->Text5->text().endsWith(u"<Next>hi\r\n"_s), kWait);
        sendLine(*window, u"hello"_s);
        QTRY_VERIFY_WITH_TIMEOUT(next.received.endsWith("<Guest>hello\r\n"), kWait);
    }

    void shouldHoldNoMoreAfterManyConnections()
    {
        LinkedWindows pair;
        Form1 &server = *pair.server, &client = *pair.client;
        // One cycle: the server's Listen, the client's Connect, the client's
        // Close, each waited for by its event.
        auto cycle = [&] {
            const QString port = QString::number(freeTcpPort());
            QSignalSpy accepted(server.Winsock1, &SocketComponent::connectionRequest);
            QSignalSpy connected(client.Winsock1, &SocketComponent::connectCompleted);
            server.Text2->setText(port);
            click(server.Command1);
            client.Text1->setText(port);
            click(client.Command2);
            if (!(connected.size() || connected.wait(kWait)) || !(accepted.size() || accepted.wait(kWait)))
                return false;
            QSignalSpy closed(server.Winsock1, &SocketComponent::peerClosed);
            click(client.Command3);
            return closed.size() || closed.wait(kWait);
        };
        auto socketsHeld = [&] {
            return server.Winsock1->findChildren<QTcpSocket *>().size()
                   + client.Winsock1->findChildren<QTcpSocket *>().size();
        };
        client.Text4->setText(u"127.0.0.1"_s);
        for (int i = 0; i < 20; ++i)
            QVERIFY(cycle());
        click(server.Command3);
        QTRY_COMPARE_WITH_TIMEOUT(socketsHeld(), 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(openFiles().sockets, 0, kWait);
        const OpenFiles before = openFiles();
        const qint64 rssBefore = statusKb("VmRSS:");

        for (int i = 0; i < 1000; ++i)
            QVERIFY2(cycle(), qPrintable(u"cycle %1"_s.arg(i)));
        click(server.Command3);

        // Every socket of those connections is gone, and with it its file.
        QTRY_COMPARE_WITH_TIMEOUT(socketsHeld(), 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(openFiles().sockets, 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(openFiles().all <= before.all, kWait);
        // Nor does memory grow with the connections: a few kB each would show.
        const qint64 rssGrowth = statusKb("VmRSS:") - rssBefore;
        QVERIFY2(!MemoryIsMeasurable || rssGrowth <= 16 * 1024,
                 qPrintable(u"resident memory grew by %1 kB"_s.arg(rssGrowth)));
        qInfo("1000 listen/connect/close cycles: %lld open files before, %lld after; "
              "resident memory %lld kB before, %lld kB after",
              qlonglong(before.all), qlonglong(openFiles().all), qlonglong(rssBefore), qlonglong(statusKb("VmRSS:")));
    }
};

QTEST_MAIN(FaultsTest)
#include "tst_faults.moc"
