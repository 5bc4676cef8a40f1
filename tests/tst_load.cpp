/*
 * Puts the chat window under heavy traffic on the local machine and checks that its log stays
 * bounded, in order and usable. The flood tests make the window listen, connect netcat to it, and
 * start a generator only once the connection is up; the last test links two windows and sends from
 * both at once. Window, feeder and stall timer share one event loop, and the QTRY waits are what
 * turn it, so data moves while a test waits. Stall lengths and durations are only reported, while
 * memory, log contents and the ability to chat afterwards are verified.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for a single wait. The floods multiply it: 15 * kWait is 15 minutes.
constexpr int kWait = 60000;
// What a flood may add to the window's resident memory, whatever its shape.
constexpr qint64 kFloodMemoryKb = 150 * 1024;

// Measures how long the event loop goes without turning: a timer that should
// fire every few milliseconds notes the longest gap between two firings.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        // restart() returns the time since the previous firing and begins the next gap in one
        // step. A stall therefore counts only once the timer fires after it; one still in progress
        // is not yet in longestMs().
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

// OpenBSD netcat connected to the window, in a process of its own so that
// what it buffers does not count as the window's memory. It is fed from
// a generator a little at a time, so the test holds no copy of the flood.
class FloodingPeer
{
public:
    using Generator = std::function<QByteArray()>; // the next piece; empty when done

    // Ends netcat while heard and m_generator still exist. Members are destroyed in reverse order,
    // so both would be gone before process, whose signals lead into them.
    ~FloodingPeer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kWait);
        }
    }

    // Returns false when netcat is not installed or does not start. True means only that the
    // process runs, not that its TCP connection exists, which is why the tests then wait for
    // isConnected().
    bool start(quint16 port)
    {
        if (QStandardPaths::findExecutable(u"nc"_s).isEmpty())
            return false;
        QObject::connect(&process, &QProcess::bytesWritten, &process, [this] { feed(); });
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                         [this] { heard += process.readAllStandardOutput(); });
        process.start(u"nc"_s, {u"127.0.0.1"_s, QString::number(port)});
        return process.waitForStarted(kWait);
    }

    // Takes the generator over and returns after the first megabyte or so; the generator is called
    // again from later event-loop turns. The first feed() has to be made by hand, because
    // bytesWritten comes only after something was written.
    void flood(Generator generator)
    {
        m_generator = std::move(generator);
        feed();
    }
    // Turns false when the generator has returned its empty piece. Up to about 1 MB can still be
    // waiting in the process's write buffer then, so some tests also check bytesToWrite().
    bool flooding() const { return bool(m_generator); }

    QProcess process;
    QByteArray heard;

private:
    // Tops the write buffer up to the mark and stops; each bytesWritten signal brings it back for
    // more. With pieces of exactly 64 KB, the first call writes 16 of them.
    void feed()
    {
        // Keep about 1 MB on its way to netcat.
        while (m_generator && process.bytesToWrite() < 1024 * 1024) {
            const QByteArray piece = m_generator();
            if (piece.isEmpty())
                m_generator = nullptr;
            else
                process.write(piece);
        }
    }

    Generator m_generator;
};

// Checks that the log is the peer's stream and the window's own local copies
// woven together: the local copies whole and in order, the peer's text in
// order, nothing left over and nothing missing.
bool isInterleaving(const QString &log, const QString &peerStream, const QStringList &localCopies, QString *why)
{
    qsizetype at = 0, inPeer = 0, nextLocal = 0;
    while (at < log.size()) {
        if (nextLocal < localCopies.size() && QStringView(log).mid(at).startsWith(localCopies.at(nextLocal))) {
            at += localCopies.at(nextLocal++).size();
        } else if (inPeer < peerStream.size() && log.at(at) == peerStream.at(inPeer)) {
            ++at;
            ++inPeer;
        } else {
            *why = u"unexpected text at %1: %2"_s.arg(at).arg(log.mid(at, 60));
            return false;
        }
    }
    // The log ended without a mismatch, so anything left in either source was lost.
    if (inPeer != peerStream.size() || nextLocal != localCopies.size()) {
        *why = u"missing: %1 characters of the peer's, %2 local copies"_s.arg(peerStream.size() - inPeer)
                   .arg(localCopies.size() - nextLocal);
        return false;
    }
    return true;
}

} // namespace

// Floods and races: the window stays responsive, its memory stays bounded by
// the log's cap, and nothing is lost or reordered.
class LoadTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldStayResponsiveUnderAFloodOfLines()
    {
        auto window = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*window, QString::number(port));
        FloodingPeer peer;
        QVERIFY2(peer.start(port), NetcatDidNotStart);
        QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);
        showTab(*window, 1);

        // 64 MB of numbered chat lines.
        constexpr qint64 floodBytes = 64 * 1024 * 1024;
        qint64 sent = 0;
        int lines = 0;
        // Each piece holds whole lines and passes 64 KB by less than one line. Once sent reaches
        // floodBytes, the inner loop is skipped and the empty piece ends the flood.
        peer.flood([&] {
            QByteArray piece;
            while (sent < floodBytes && piece.size() < 64 * 1024) {
                const QByteArray line =
                    "<Peer>flood line " + QByteArray::number(lines++) + " with some words to make it longer\r\n";
                piece += line;
                sent += line.size();
            }
            return piece;
        });
        const QString lastLine = u"<Peer>flood line %1 with some words to make it longer\r\n"_s;

        // Taken before the wait, since the flood is still mostly unsent. VmHWM is the highest
        // resident size so far, so subtracting this value also catches memory that was freed again
        // before the check.
        const qint64 rssBefore = statusKb("VmRSS:");
        StallProbe probe;
        QElapsedTimer elapsed;
        elapsed.start();
        // lines keeps growing while the generator runs, so lines - 1 names the last line only
        // after flooding() is false.
        QTRY_VERIFY_WITH_TIMEOUT(!peer.flooding() && window->Text5->text().endsWith(lastLine.arg(lines - 1)),
                                 15 * kWait);
        const qint64 floodMs = elapsed.elapsed();
        QVERIFY2(!MemoryIsMeasurable || statusKb("VmHWM:") - rssBefore <= kFloodMemoryKb,
                 qPrintable(u"%1 kB before, peak %2 kB"_s.arg(rssBefore).arg(statusKb("VmHWM:"))));

        // What the log kept is the newest whole lines, every one in order.
        const QString kept = window->Text5->text();
        QVERIFY(kept.size() <= ChatLog::MaxLength);
        const QStringList keptLines = kept.split(u"\r\n"_s, Qt::SkipEmptyParts);
        static const QRegularExpression pattern(u"^<Peer>flood line (\\d+) with some words to make it longer$"_s);
        // The log's start was trimmed, so numbering begins at whatever line survived. If that line
        // were cut, the pattern would not match, first would become 0 and the comparison below
        // would fail.
        const int first = pattern.match(keptLines.first()).captured(1).toInt();
        for (int i = 0; i < keptLines.size(); ++i)
            QVERIFY2(keptLines.at(i) == lastLine.arg(first + i).chopped(2), qPrintable(keptLines.at(i)));
        // Numbers start at 0, so first plus the count gives the total: with 10 lines sent and 7, 8
        // and 9 kept, 7 + 3 = 10.
        QCOMPARE(first + keptLines.size(), lines);

        // Afterwards the chat works both ways.
        typeInto(window->Text6, u"still here"_s);
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(peer.heard.endsWith("<Guest>still here\r\n"), kWait);
        // Sent only after netcat has heard the window's line, which fixes the order of the two
        // lines expected at the log's end.
        peer.process.write("<Peer>good\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(window->Text5->text().endsWith(u"<Guest>still here\r\n<Peer>good\r\n"_s), kWait);

        qInfo("64 MB flood of %d lines: %lld ms, longest event-loop stall %lld ms, peak resident memory %lld MB, "
              "log kept %lld characters",
              lines, floodMs, probe.longestMs(), statusKb("VmHWM:") / 1024, qlonglong(kept.size()));
    }

    void shouldNotFreezeOnAnEndlessLine()
    {
        auto window = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*window, QString::number(port));
        FloodingPeer peer;
        QVERIFY2(peer.start(port), NetcatDidNotStart);
        QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);
        showTab(*window, 1);

        // 8 MB with no line break, in pieces of 100 bytes.
        constexpr int pieces = 8 * 1024 * 1024 / 100;
        int piecesSent = 0;
        // The letter changes with each piece, so neighbouring pieces differ. There are 83886
        // pieces, and the last, number 83885, is a hundred times 'j' (83885 % 26 = 9).
        auto pieceOf = [](int i) { return QByteArray(100, char('a' + i % 26)); };
        peer.flood([&] { return piecesSent < pieces ? pieceOf(piecesSent++) : QByteArray(); });
        const QString lastPiece = QString::fromLatin1(pieceOf(pieces - 1));

        const qint64 rssBefore = statusKb("VmRSS:");
        StallProbe probe;
        QElapsedTimer elapsed;
        elapsed.start();
        QTRY_VERIFY_WITH_TIMEOUT(!peer.flooding() && peer.process.bytesToWrite() == 0, 15 * kWait);
        // The leading line break ends the endless line, so that "<Peer>done" becomes a line of its
        // own.
        peer.process.write("\r\n<Peer>done\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(window->Text5->text().endsWith(lastPiece + u"\r\n<Peer>done\r\n"_s), kWait);
        const qint64 lineMs = elapsed.elapsed();
        QVERIFY(!MemoryIsMeasurable || statusKb("VmHWM:") - rssBefore <= kFloodMemoryKb);

        const ChatLog &log = *window->Text5;
        QVERIFY(log.text().size() <= ChatLog::MaxLength);
        const int longest = longestShownLine(log);
        QVERIFY(longest <= ChatLog::MaxShownLineLength);
        // The text ends in a line break, which leaves an empty last line; "<Peer>done" is the one
        // before it.
        QCOMPARE(log.shownLine(log.lineCount() - 2), u"<Peer>done"_s);

        typeInto(window->Text6, u"ok"_s);
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(peer.heard.endsWith("<Guest>ok\r\n"), kWait);

        qInfo("8 MB line in 100-byte pieces: %lld ms, longest event-loop stall %lld ms, longest line on screen %d",
              lineMs, probe.longestMs(), longest);
    }

    void shouldStayBoundedUnderAFloodOfLineEnds_data()
    {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("line feeds alone") << QByteArray("\n");
        QTest::newRow("carriage returns alone") << QByteArray("\r");
        QTest::newRow("empty lines") << QByteArray("\r\n");
    }

    void shouldStayBoundedUnderAFloodOfLineEnds()
    {
        QFETCH(QByteArray, unit);
        auto window = openWindow();
        const quint16 port = freeTcpPort();
        listenThroughControls(*window, QString::number(port));
        FloodingPeer peer;
        QVERIFY2(peer.start(port), NetcatDidNotStart);
        QTRY_VERIFY_WITH_TIMEOUT(window->Winsock1->isConnected(), kWait);
        showTab(*window, 1);

        // 32 MB of nothing but line ends, as `yes '' | nc` sends them.
        constexpr qint64 floodBytes = 32 * 1024 * 1024;
        // Each unit's size divides 64 KB evenly, so a piece is exactly 65536 bytes ("\r\n" 32768
        // times) and 512 pieces make the 32 MB.
        const QByteArray piece = unit.repeated(64 * 1024 / unit.size());
        qint64 sent = 0;
        peer.flood([&] {
            if (sent >= floodBytes)
                return QByteArray();
            sent += piece.size();
            return piece;
        });
        const qint64 rssBefore = statusKb("VmRSS:");
        StallProbe probe;
        QTRY_VERIFY_WITH_TIMEOUT(!peer.flooding() && peer.process.bytesToWrite() == 0, 15 * kWait);
        peer.process.write("<Peer>done\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(window->Text5->text().endsWith(u"<Peer>done\r\n"_s), kWait);

        // Bounded: memory, the log's characters and its lines.
        const qint64 grewKb = statusKb("VmHWM:") - rssBefore;
        QVERIFY2(!MemoryIsMeasurable || grewKb <= kFloodMemoryKb, qPrintable(u"grew by %1 kB"_s.arg(grewKb)));
        const QString kept = window->Text5->text();
        QVERIFY(kept.size() <= ChatLog::MaxLength);
        // Counting only the unit's last character makes "\r\n" count once, not twice.
        QVERIFY(kept.count(QLatin1Char(unit.back())) <= ChatLog::MaxLines + 1);
        QVERIFY(window->Text5->lineCount() <= ChatLog::MaxLines + 1);

        // And the window answers afterwards.
        typeInto(window->Text6, u"still here"_s);
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(peer.heard.endsWith("<Guest>still here\r\n"), kWait);
        qInfo("32 MB of line ends: longest event-loop stall %lld ms, memory grew by %lld kB, log kept %lld characters",
              probe.longestMs(), grewKb, qlonglong(kept.size()));
    }

    void shouldCarryTenThousandLinesEachWayAtOnce()
    {
        LinkedWindows pair;
        Form1 &server = *pair.server, &client = *pair.client;
        typeInto(server.Text3, u"Sam"_s);
        typeInto(client.Text3, u"Cleo"_s);
        QVERIFY(pair.link());
        // The greeting has to be in the server's log before any line is sent, because the expected
        // peer stream below begins with it.
        QTRY_COMPARE_WITH_TIMEOUT(server.Text5->text(), u"USER"_s, kWait);
        showTab(server, 1);
        showTab(client, 1);

        constexpr int count = 10000;
        QStringList serverCopies, clientCopies;
        QString serverStream, clientStream;
        for (int i = 0; i < count; ++i) {
            const QString serverBody = u"server line %1"_s.arg(i);
            const QString clientBody = u"client line %1"_s.arg(i);
            server.Text6->setText(serverBody);
            QTest::keyClick(server.Text6, Qt::Key_Return);
            client.Text6->setText(clientBody);
            QTest::keyClick(client.Text6, Qt::Key_Return);
            serverCopies << u"<Sam>"_s + serverBody + u"\r\n"_s;
            clientCopies << u"<Cleo>"_s + clientBody + u"\r\n"_s;
            serverStream += serverCopies.last();
            clientStream += clientCopies.last();
            // Turning the event loop every 50 lines lets both sockets deliver while sending goes
            // on, so the two streams really cross in the logs.
            if (i % 50 == 0)
                QCoreApplication::processEvents();
        }

        // Each log: the peer's stream and its own local copies, the greeting
        // first on the server's.
        const QString fromClient = u"USER"_s + clientStream;
        // Comparing sizes is a cheap test to repeat while waiting; the contents are checked once
        // afterwards. Both logs must hold everything untrimmed: the server's comes to 4 + 238890 +
        // 228890 = 467784 characters.
        QTRY_VERIFY_WITH_TIMEOUT(server.Text5->text().size() == fromClient.size() + serverStream.size()
                                     && client.Text5->text().size() == serverStream.size() + clientStream.size(),
                                 10 * kWait);
        QString why;
        QVERIFY2(isInterleaving(server.Text5->text(), fromClient, serverCopies, &why), qPrintable(why));
        QVERIFY2(isInterleaving(client.Text5->text(), serverStream, clientCopies, &why), qPrintable(why));
    }
};

// LoadTest has Q_OBJECT inside a .cpp file, so its generated .moc file is included here, after the
// class.
QTEST_MAIN(LoadTest)
#include "tst_load.moc"
