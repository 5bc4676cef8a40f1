#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

#include <cerrno>

#include "net/ClosingConnections.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 30000;
// The dead-host time of these tests: 1 s of quiet, then 2 probes 1 s apart.
constexpr SocketComponent::KeepAlive kShortKeepAlive{1, 1, 2};
constexpr int kDeadHostMs = 3000;
constexpr int kCloseStallMs = 1500;

// A listening component and the peer that it accepted, as the window links
// them: Close, then Accept. Its closed connections are held apart from the
// component, as the program holds its window's, unless told otherwise.
struct Link
{
    ClosingConnections closing; // outlives the component
    std::unique_ptr<SocketComponent> component;
    StalledPeer peer;
    QString text; // all text taken at each arrival
    int closes = 0;
    QList<qint64> closeResults;

    explicit Link(bool heldApart = true)
        : component(std::make_unique<SocketComponent>(heldApart ? &closing : nullptr))
    {
        SocketComponent *c = component.get();
        QObject::connect(c, &SocketComponent::connectionRequest, c, [c](int id) {
            c->Close();
            QVERIFY(c->Accept(id));
        });
        QObject::connect(c, &SocketComponent::dataArrival, c, [this, c] {
            QString arrived;
            c->GetData(arrived);
            text += arrived;
        });
        QObject::connect(c, &SocketComponent::peerClosed, c, [this] { ++closes; });
        QObject::connect(c, &SocketComponent::closeFinished, c,
                         [this](qint64 undelivered) { closeResults << undelivered; });
    }

    bool open()
    {
        const quint16 port = freeTcpPort();
        component->setLocalPort(port);
        return component->Listen() && peer.connectTo(port)
               && QTest::qWaitFor([&] { return component->isConnected(); }, kWait);
    }

    // Text of a known size that SendData takes in one piece.
    QByteArray sendBytes(qint64 size)
    {
        const QString text(size, u'x');
        return component->SendData(text) ? text.toUtf8() : QByteArray();
    }
};

} // namespace

// What the socket component is handed gets to the peer, or the user learns
// how much did not: a peer that does not read is never cut, a close delivers
// while the peer takes bytes and resets when it has to give up, the peer's
// half close stops nothing, and what arrived is always given out.
class DeliveryTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SocketComponent::setKeepAlive(kShortKeepAlive);
        SocketComponent::setCloseStallMs(kCloseStallMs);
    }

    void cleanup()
    {
        SocketComponent::setKeepAlive(SocketComponent::KeepAlive());
        SocketComponent::setCloseStallMs(SocketComponent::DefaultCloseStallMs);
    }

    void shouldNeverCutAPeerThatOnlyDoesNotRead()
    {
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(300000);
        QVERIFY(!sent.isEmpty());

        // Its window stays shut for several dead-host times: its host answers
        // every probe, so it is no dead peer.
        QTest::qWait(3 * kDeadHostMs);
        QVERIFY(link.component->isConnected());
        QCOMPARE(link.closes, 0);

        // Then it reads, and everything is there.
        QVERIFY(QTest::qWaitFor(
            [&] {
                link.peer.read();
                return link.peer.received.size() >= sent.size();
            },
            kWait));
        QVERIFY(link.peer.received == sent);
        QVERIFY(link.component->isConnected());
    }

    void shouldTellHowMuchDidNotReachAPeerThatResets()
    {
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(1024 * 1024);
        QVERIFY(!sent.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(link.peer.waiting() > 0, kWait);

        const qint64 takenByPeersSystem = link.peer.waiting();
        link.peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(link.closes, 1, kWait);
        // Whatever the peer's system had not acknowledged did not get there.
        const qint64 undelivered = link.component->undeliveredBytes();
        QVERIFY2(undelivered >= sent.size() - takenByPeersSystem && undelivered <= sent.size(),
                 qPrintable(u"%1 of %2 told as not delivered, %3 taken"_s.arg(undelivered)
                                .arg(sent.size())
                                .arg(takenByPeersSystem)));
        QVERIFY(!link.component->isConnected());
        // The next Close forgets it.
        link.component->Close();
        QCOMPARE(link.component->undeliveredBytes(), 0);
    }

    void shouldTellNothingLostWhenAllWasDelivered()
    {
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(200000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                link.peer.read();
                return link.peer.received.size() == sent.size();
            },
            kWait));
        link.peer.halfClose();
        QTRY_COMPARE_WITH_TIMEOUT(link.closes, 1, kWait);
        QCOMPARE(link.component->undeliveredBytes(), 0);
        QVERIFY(link.peer.readToTheEnd());
        QCOMPARE(link.peer.error, 0);
    }

    void shouldDeliverEverythingQueuedAfterThePeersHalfClose()
    {
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(8 * 1024 * 1024);
        QVERIFY(!sent.isEmpty());

        // The peer says its last line and half closes, as netcat -N does at
        // the end of its input; only then does it read.
        link.peer.send("<Peer>bye\r\n");
        link.peer.halfClose();
        QTRY_COMPARE_WITH_TIMEOUT(link.text, u"<Peer>bye\r\n"_s, kWait);
        QVERIFY(link.component->isConnected()); // it only stopped sending

        bool closedEarly = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                link.peer.read(64 * 1024);
                closedEarly = closedEarly || (link.closes > 0 && link.peer.received.size() < sent.size());
                return link.peer.ended;
            },
            4 * kWait));
        QVERIFY(!closedEarly);
        QCOMPARE(link.peer.received.size(), sent.size());
        QVERIFY(link.peer.received == sent);
        QCOMPARE(link.peer.error, 0); // then our close, a normal one
        QTRY_COMPARE_WITH_TIMEOUT(link.closes, 1, kWait);
        QCOMPARE(link.component->undeliveredBytes(), 0);
    }

    void shouldSeeAResetThatFollowsThePeersHalfClose_data()
    {
        QTest::addColumn<bool>("closedHere");
        QTest::newRow("connection open") << false;
        QTest::newRow("connection closed here") << true;
    }

    void shouldSeeAResetThatFollowsThePeersHalfClose()
    {
        QFETCH(bool, closedHere);
        // A close that would go on far longer than this test waits: only the
        // reset itself can end it in time.
        SocketComponent::setCloseStallMs(10 * kWait);
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(100000);
        QVERIFY(!sent.isEmpty());

        // The peer's last line and its half close come together: once the
        // line is given, the next round of the event loop reads the close.
        link.peer.send("<Peer>bye\r\n");
        link.peer.halfClose();
        QTRY_COMPARE_WITH_TIMEOUT(link.text, u"<Peer>bye\r\n"_s, kWait);
        QCoreApplication::processEvents();
        QVERIFY(link.component->isConnected());
        if (closedHere)
            link.component->Close();

        const qint64 takenByPeersSystem = link.peer.waiting();
        link.peer.reset();
        qint64 undelivered = -1;
        if (closedHere) {
            QTRY_COMPARE_WITH_TIMEOUT(link.closeResults.size(), 1, kWait);
            undelivered = link.closeResults.first();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(link.closes, 1, kWait);
            QVERIFY(!link.component->isConnected());
            undelivered = link.component->undeliveredBytes();
        }
        QVERIFY2(undelivered >= sent.size() - takenByPeersSystem && undelivered <= sent.size(),
                 qPrintable(u"%1 of %2 told as not delivered, %3 taken"_s.arg(undelivered)
                                .arg(sent.size())
                                .arg(takenByPeersSystem)));
        QCOMPARE(link.component->bytesStillGoingOut(), 0);
    }

    void shouldGoOnClosingWhileThePeerAcknowledges()
    {
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(2 * 1024 * 1024);
        QVERIFY(!sent.isEmpty());
        link.component->Close();
        QVERIFY(!link.component->isConnected());
        QVERIFY(link.component->bytesStillGoingOut() > 0);

        // A slow reader takes far longer than the stall time, and gets it all.
        QVERIFY(QTest::qWaitFor(
            [&] {
                link.peer.read(2048);
                return link.peer.ended;
            },
            10 * kWait));
        QCOMPARE(link.peer.error, 0);
        QCOMPARE(link.peer.received.size(), sent.size());
        QVERIFY(link.peer.received == sent);
        QTRY_COMPARE_WITH_TIMEOUT(link.closeResults, QList<qint64>{0}, kWait);
        QCOMPARE(link.component->bytesStillGoingOut(), 0);
    }

    void shouldResetWhenACloseHasToGiveUp_data()
    {
        QTest::addColumn<bool>("readsFirst");
        QTest::newRow("the peer never reads") << false;
        QTest::newRow("the peer stops reading") << true;
    }

    void shouldResetWhenACloseHasToGiveUp()
    {
        QFETCH(bool, readsFirst);
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(2 * 1024 * 1024);
        QVERIFY(!sent.isEmpty());
        link.component->Close();
        if (readsFirst)
            QVERIFY(QTest::qWaitFor(
                [&] {
                    link.peer.read(4096);
                    return link.peer.received.size() > 256 * 1024;
                },
                kWait));

        // Nothing acknowledged for the stall time: the close gives up.
        QTRY_COMPARE_WITH_TIMEOUT(link.closeResults.size(), 1, kWait);
        const qint64 undelivered = link.closeResults.first();
        QVERIFY(undelivered > 0);
        // The peer sees the cut, never a normal end of a stream that was cut.
        QVERIFY(link.peer.readToTheEnd());
        QCOMPARE(link.peer.error, ECONNRESET);
        QVERIFY(link.peer.received.size() < sent.size());
        QVERIFY(sent.startsWith(link.peer.received));
        QVERIFY(undelivered >= sent.size() - link.peer.received.size() - link.peer.waiting());
    }

    void shouldDeliverWhatIsQueuedWhenTheProgramEnds_data()
    {
        QTest::addColumn<bool>("peerReads");
        QTest::newRow("the peer reads") << true;
        QTest::newRow("the peer does not read") << false;
    }

    void shouldDeliverWhatIsQueuedWhenTheProgramEnds()
    {
        QFETCH(bool, peerReads);
        Link link;
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(4 * 1024 * 1024);
        QVERIFY(!sent.isEmpty());

        // The window goes, and its component with it; the program's end
        // waits for what is still on its way, for a bounded time.
        link.component.reset();
        qint64 undelivered = -1;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, &reader, [&] { link.peer.read(); });
        if (peerReads)
            reader.start(5);
        undelivered = link.closing.finish(4 * kWait);
        reader.stop();

        QVERIFY(link.peer.readToTheEnd());
        if (peerReads) {
            QCOMPARE(undelivered, 0);
            QCOMPARE(link.peer.error, 0);
            QVERIFY(link.peer.received == sent);
        } else {
            QVERIFY(undelivered > 0);
            QCOMPARE(link.peer.error, ECONNRESET);
            QVERIFY(link.peer.received.size() < sent.size());
        }
    }

    void shouldResetWhatIsLeftWithAComponentThatHoldsItsOwnCloses()
    {
        Link link(false);
        QVERIFY(link.open());
        const QByteArray sent = link.sendBytes(4 * 1024 * 1024);
        QVERIFY(!sent.isEmpty());
        // Made without a holder, the component's closing connection goes with it.
        link.component.reset();
        QVERIFY(link.peer.readToTheEnd());
        QCOMPARE(link.peer.error, ECONNRESET);
        QVERIFY(link.peer.received.size() < sent.size());
    }

    void shouldTellTheCloseOfABrokenConnectionAfterCloseReturns()
    {
        Link link;
        QVERIFY(link.open());
        // The peer resets, and a send finds the connection broken before the
        // event loop has read the reset.
        link.peer.reset();
        const QDeadlineTimer deadline(kWait);
        while (link.component->SendData(u"x"_s) && !deadline.hasExpired()) { }
        QVERIFY(!link.component->isConnected());
        link.component->Close();
        // A handler that closes sees no other handler run inside its call,
        // and nothing counts as still on its way.
        QVERIFY(link.closeResults.isEmpty());
        QCOMPARE(link.component->bytesStillGoingOut(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(link.closeResults.size(), 1, kWait);
        QCOMPARE(link.closes, 0); // closed here, not by the peer
    }

    void shouldResetWhatIsLeftWhenTheEndsLimitPasses()
    {
        Link link;
        QVERIFY(link.open());
        QVERIFY(!link.sendBytes(4 * 1024 * 1024).isEmpty());
        link.component.reset();
        // A reader that keeps the close going, too slowly for the limit.
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, &reader, [&] { link.peer.read(1024); });
        reader.start(20);
        QVERIFY(link.closing.finish(2 * kCloseStallMs) > 0);
        reader.stop();
        QVERIFY(link.peer.readToTheEnd());
        QCOMPARE(link.peer.error, ECONNRESET);
    }

    void shouldGiveWhatArrivedWhenClosedHere_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half a character") << QByteArray("caf\xc3") << u"caf\u00c3"_s;
        QTest::newRow("two thirds of a character") << QByteArray("1 \xe2\x82") << u"1 \u00e2\u201a"_s;
        QTest::newRow("a whole line") << QByteArray("<Peer>hi\r\n") << u"<Peer>hi\r\n"_s;
    }

    void shouldGiveWhatArrivedWhenClosedHere()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, shown);
        Link link;
        QVERIFY(link.open());
        link.peer.send(sent);
        QTRY_VERIFY_WITH_TIMEOUT(!link.text.isEmpty(), kWait);
        link.component->Close();
        // What had arrived shows whole, as at the peer's close.
        QTRY_COMPARE_WITH_TIMEOUT(link.text, shown, kWait);
    }

    void shouldStartEachConnectionsStreamAfresh()
    {
        Link link;
        QVERIFY(link.open());
        QStringList starts;
        QObject::connect(link.component.get(), &SocketComponent::dataArrival, link.component.get(),
                         [&] { starts << (link.component->startsStream() ? u"start"_s : u"more"_s); });
        link.peer.send("one\r");
        QTRY_COMPARE_WITH_TIMEOUT(link.text, u"one\r"_s, kWait);
        link.peer.send("two");
        QTRY_COMPARE_WITH_TIMEOUT(link.text, u"one\rtwo"_s, kWait);

        StalledPeer next;
        link.component->Close();
        const quint16 port = freeTcpPort();
        link.component->setLocalPort(port);
        QVERIFY(link.component->Listen());
        QVERIFY(next.connectTo(port));
        QTRY_VERIFY_WITH_TIMEOUT(link.component->isConnected(), kWait);
        next.send("\nthree");
        QTRY_COMPARE_WITH_TIMEOUT(link.text, u"one\rtwo\nthree"_s, kWait);
        QCOMPARE(starts.first(), u"start"_s);
        QCOMPARE(starts.last(), u"start"_s);
        QCOMPARE(starts.count(u"start"_s), 2);
    }
};

QTEST_MAIN(DeliveryTest)
#include "tst_delivery.moc"
