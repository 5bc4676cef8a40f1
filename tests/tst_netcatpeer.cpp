/*
 * Runs the real window against netcat or socat in a process of its own, over 127.0.0.1. A test
 * opens a window, lets link() join it to a PeerProgram in the wanted role, and then compares both
 * ends: what the process printed on its standard output, and what the window's log, status label
 * and controls show. The listening end has to be ready before the other connects, so link() orders
 * its steps by side. Waiting for text or a state runs Qt's event loop, which also carries the
 * process output into PeerProgram::printed.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/PictureBox.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace Qt::StringLiterals;

namespace {

// Milliseconds, as an upper bound for one wait: a wait returns as soon as its condition holds.
constexpr int kWait = 20000;

// NetcatCrLf is the same nc executable as Netcat, started with one more option.
enum Program { Netcat, NetcatCrLf, Socat };
// Killed stops the process from outside; EndOfInput closes its standard input, and the program
// then finishes by itself.
enum Ending { Killed, EndOfInput };

// A peer program that we did not write, with what it printed. It is killed
// when it goes out of scope, whatever the test did.
struct PeerProgram
{
    QProcess process;
    // Grows with each read of standard output, so it holds the output from the start and not just
    // the latest piece.
    QByteArray printed;

    ~PeerProgram()
    {
        // Ends the process while printed still exists: members are destroyed in reverse order,
        // printed before process, and the lambda connected in start() appends to printed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // Starts the program as the server on port, or as the client of port.
    bool start(Program program, Side side, quint16 port)
    {
        const QString portText = QString::number(port);
        QString executable;
        QStringList arguments;
        // socat joins two addresses, here its standard streams and one TCP end. bind keeps the
        // listener on loopback, and reuseaddr lets it take a port on which old connections are
        // still timing out.
        if (program == Socat) {
            executable = u"socat"_s;
            arguments << u"STDIO"_s
                      << (side == Server ? u"TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr"_s.arg(portText)
                                         : u"TCP:127.0.0.1:%1"_s.arg(portText));
        } else {
            executable = u"nc"_s;
            // -N: at the end of its input it closes its side of the connection.
            arguments << u"-N"_s;
            // With -C a typed LF goes out as CR LF.
            if (program == NetcatCrLf)
                arguments << u"-C"_s;
            if (side == Server)
                arguments << u"-l"_s;
            // The same two arguments serve both roles: with -l they say where to listen, without
            // it where to connect.
            arguments << u"127.0.0.1"_s << portText;
        }
        const QString path = QStandardPaths::findExecutable(executable);
        if (path.isEmpty()) {
            qWarning("%s is not installed: make deps installs it", qPrintable(executable));
            return false;
        }
        // Connected before the start, so that no output comes unheard. The lambda holds this, so a
        // PeerProgram has to stay where it was made.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                         [this] { printed += process.readAllStandardOutput(); });
        process.start(path, arguments);
        // A started process need not be listening yet; link() waits for that separately.
        return process.waitForStarted(kWait);
    }

    // Goes to the program's standard input, which it passes on to the connection. The write is
    // queued and leaves while a later wait runs the event loop.
    void type(const QByteArray &bytes) { process.write(bytes); }
};

// Whether something listens on port of 127.0.0.1, as the system tells.
bool someoneListensOn(quint16 port)
{
    // Looks in the kernel's table instead of trying to connect: nc -l and this socat listener
    // serve a single connection, and a trial would use it up.
    QFile table(u"/proc/net/tcp"_s);
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QList<QByteArray> rows = table.readAll().split('\n');
    for (const QByteArray &row : rows) {
        const QList<QByteArray> fields = row.simplified().split(' ');
        // Field 1 is the local address and field 3 the state, where 0A means listening. The size
        // check passes over the empty row after the last line break.
        if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
            return true;
    }
    return false;
}

// The window and the program link; the window plays side.
bool link(Form1 &window, Side side, PeerProgram &peer, Program program)
{
    const quint16 port = freeTcpPort();
    // The window listens first, because a client program that finds nobody gives up at once.
    if (side == Server) {
        listenThroughControls(window, QString::number(port));
        return peer.start(program, Client, port)
               && QTest::qWaitFor([&] { return window.Winsock1->isConnected(); }, kWait);
    }
    if (!peer.start(program, Server, port) || !QTest::qWaitFor([&] { return someoneListensOn(port); }, kWait))
        return false;
    connectThroughControls(window, u"127.0.0.1"_s, QString::number(port));
    // Waits for the label, so the window itself has taken note of the connection before the test
    // goes on.
    return QTest::qWaitFor([&] { return window.Label7->text() == Status::Connected; }, kWait);
}

} // namespace

// Lets the enum travel through the data columns and QFETCH. The macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Program)
Q_DECLARE_METATYPE(Ending)

// Chatting with netcat and socat at the other end.
class NetcatPeerTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldChatWithPeerProgram_data()
    {
        // side is the window's part and the row name tells the peer's: in "netcat listens" the
        // window is the Client.
        QTest::addColumn<Side>("side");
        QTest::addColumn<Program>("program");
        QTest::addColumn<QByteArray>("typedInPeer");
        QTest::addColumn<QString>("shown");

        QTest::newRow("netcat listens") << Client << Netcat << QByteArray("hi there\n") << u"hi there\n"_s;
        QTest::newRow("netcat connects") << Server << Netcat << QByteArray("hi there\n") << u"hi there\n"_s;
        QTest::newRow("netcat with CR LF") << Server << NetcatCrLf << QByteArray("hi there\n") << u"hi there\n"_s;
        QTest::newRow("socat listens") << Client << Socat << QByteArray("<Bob>hi\n") << u"<Bob>hi\n"_s;
        QTest::newRow("socat connects") << Server << Socat << QByteArray("<Bob>hi\n") << u"<Bob>hi\n"_s;
    }

    void shouldChatWithPeerProgram()
    {
        QFETCH(Side, side);
        QFETCH(Program, program);
        QFETCH(QByteArray, typedInPeer);
        QFETCH(QString, shown);
        auto window = openWindow();
        PeerProgram peer;
        QVERIFY(link(*window, side, peer, program));

        // A client greets first; a server says nothing of its own.
        const QByteArray greeting = side == Client ? QByteArray("USER") : QByteArray();
        // The greeting has to be out before anything is sent, so that it is checked on its own
        // first.
        if (side == Client)
            QTRY_COMPARE_WITH_TIMEOUT(peer.printed, greeting, kWait);
        sendLine(*window, u"hello"_s);
        QVERIFY(chooseEmoticon(*window, window->s5));
        QTRY_COMPARE_WITH_TIMEOUT(peer.printed, greeting + "<Guest>hello\r\n<Guest>:\\\r\n", kWait);

        peer.type(typedInPeer);
        // With -C the typed "hi there\n" travels as "hi there\r\n"; the other programs pass the
        // bytes on as typed.
        QByteArray onWire = typedInPeer;
        if (program == NetcatCrLf)
            onWire.replace("\n", "\r\n");
        // A side that only listened writes its emoticon's copy under "USER".
        const QString localCopies =
            side == Client ? u"<Guest>hello\r\n<Guest>:\\\r\n"_s : u"<Guest>hello\r\n<USER>:\\\r\n"_s;
        // text() keeps the line ends as they came, CR LF or LF alone, while the shown text below
        // has a single LF for either.
        QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text(), localCopies + QString::fromUtf8(onWire), kWait);
        QCOMPARE(window->Text5->shownText(0, window->Text5->shownLength()),
                 QString(localCopies).replace(u"\r\n"_s, u"\n"_s) + shown);
        // Counted in shown characters, where a CR LF is one, so the caret stands behind the newest
        // line.
        QCOMPARE(window->Text5->caretPosition(), window->Text5->shownLength());
    }

    void shouldShowClosedWhenPeerProgramEnds_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<Program>("program");
        QTest::addColumn<Ending>("ending");

        QTest::newRow("netcat listening, end of input") << Client << Netcat << EndOfInput;
        QTest::newRow("netcat listening, killed") << Client << Netcat << Killed;
        QTest::newRow("netcat connected, end of input") << Server << Netcat << EndOfInput;
        QTest::newRow("netcat connected, killed") << Server << Netcat << Killed;
        QTest::newRow("socat listening, end of input") << Client << Socat << EndOfInput;
        QTest::newRow("socat connected, killed") << Server << Socat << Killed;
    }

    void shouldShowClosedWhenPeerProgramEnds()
    {
        QFETCH(Side, side);
        QFETCH(Program, program);
        QFETCH(Ending, ending);
        auto window = openWindow();
        PeerProgram peer;
        QVERIFY(link(*window, side, peer, program));

        peer.type("bye\n");
        QTRY_VERIFY_WITH_TIMEOUT(window->Text5->text().endsWith(u"bye\n"_s), kWait);
        // Closing the channel lets bytes already written go first. The program then reads the end
        // of its input and closes the connection; for nc that is the work of -N.
        if (ending == EndOfInput)
            peer.process.closeWriteChannel();
        else
            peer.process.kill();

        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Closed, kWait);
        QVERIFY(!window->Text3->isEnabled());
        // A peer that ends is no error, even when killed, so no message box comes up.
        QVERIFY(window->findChild<QMessageBox *>() == nullptr);
        QVERIFY(window->Text5->text().endsWith(u"bye\n"_s));
    }

    void shouldEndPeerProgramWhenWindowCloses_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<Program>("program");

        QTest::newRow("netcat listening") << Client << Netcat;
        QTest::newRow("socat listening") << Client << Socat;
        QTest::newRow("socat connected") << Server << Socat;
    }

    void shouldEndPeerProgramWhenWindowCloses()
    {
        QFETCH(Side, side);
        QFETCH(Program, program);
        auto window = openWindow();
        PeerProgram peer;
        QVERIFY(link(*window, side, peer, program));

        sendLine(*window, u"last"_s);
        showTab(*window, 0);
        click(window->Command3);
        // What was sent before the close still arrives, then the peer sees the close.
        QTRY_COMPARE_WITH_TIMEOUT(peer.process.state(), QProcess::NotRunning, kWait);
        // The process may be over before the lambda has taken its last output, so the rest is
        // fetched here; without it the last line could be missing.
        peer.printed += peer.process.readAllStandardOutput();
        QVERIFY(peer.printed.endsWith("<Guest>last\r\n"));
    }
};

QTEST_MAIN(NetcatPeerTest)
#include "tst_netcatpeer.moc"
