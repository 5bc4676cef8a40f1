#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

#include "app/desktop/DeliveryOnQuit.h"
#include "app/desktop/TerminationSignals.h"
#include "net/ClosingConnections.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;

namespace {

constexpr int kWait = 30000;
// Far more signals than the signal socket holds unread (a few hundred with
// the system's default buffers), so that the handler's own write fails.
constexpr int kBurst = 20000;

} // namespace

// The signals by which the session or the terminal ends the program: they
// reach the event loop, they leave the code they interrupt as it was, and
// one that comes while the program's end still delivers cuts it short.
class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldKeepTheErrorOfAFailedSendThroughABurstOfSignals()
    {
        TerminationSignals termination;
        QSignalSpy received(&termination, &TerminationSignals::received);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        StalledPeer peer;
        QVERIFY(peer.connectTo(server.serverPort()));
        QVERIFY(server.waitForNewConnection(kWait));
        const std::unique_ptr<QTcpSocket> ours(server.nextPendingConnection());
        const int fd = int(ours->socketDescriptor());

        // The peer resets: from now on a send on this connection fails.
        peer.reset();
        pollfd resetCame{fd, POLLIN, 0};
        QCOMPARE(::poll(&resetCame, 1, kWait), 1);

        // A burst of signals that the event loop has not read yet, and one
        // more right after the send failed, before its error is read.
        for (int i = 0; i < kBurst; ++i)
            std::raise(SIGTERM);
        const ssize_t sent = ::send(fd, "x", 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        const int sendError = errno;
        std::raise(SIGTERM);
        const int errorAfterSignal = errno;

        QCOMPARE(sent, ssize_t(-1));
        const auto describe = [](int error) { return QByteArray(strerror(error)); };
        QVERIFY2(sendError == ECONNRESET || sendError == EPIPE, strerror(sendError));
        QCOMPARE(describe(errorAfterSignal), describe(sendError));
        // The signals still reach the event loop.
        QVERIFY(received.wait(kWait));
    }

    void shouldCutTheDeliveryAtTheProgramsEndWhenASignalComes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void shouldCutTheDeliveryAtTheProgramsEndWhenASignalComes()
    {
        QFETCH(int, signal);
        TerminationSignals termination;
        ClosingConnections closing;
        auto window = openWindow(&closing);
        StalledPeer peer;
        QVERIFY(linkWithStalledPeer(*window, peer));
        const QString text(8 * 1024 * 1024, u'x');
        QVERIFY(window->Winsock1->SendData(text));

        // The peer reads all the while, so the delivery would end normally;
        // the signal comes when part of the text has got there.
        bool raised = false;
        QTimer reader;
        connect(&reader, &QTimer::timeout, &reader, [&] {
            peer.read(64 * 1024);
            if (!raised && peer.received.size() >= 256 * 1024) {
                raised = true;
                std::raise(signal);
            }
        });
        reader.start(1);
        {
            DeliveryOnQuit deliveries(termination, closing);
            window.reset(); // the window goes while its text is on its way
        }
        reader.stop();

        QVERIFY(raised);
        // The peer sees the cut, not a normal end of a stream that was cut.
        QVERIFY(peer.readToTheEnd(kWait));
        QCOMPARE(peer.error, ECONNRESET);
        QVERIFY(peer.received.size() < text.size());
    }
};

QTEST_MAIN(TerminationSignalsTest)
#include "tst_terminationsignals.moc"
