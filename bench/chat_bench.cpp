// The in-process half of the benchmark: real windows of the program, on the
// display that QT_QPA_PLATFORM / DISPLAY name, each run printing "key value"
// lines for run_bench.py. One run per process; the script repeats them.
//
//   kelvanto-bench-chat flood --data FILE --marker TEXT [--stall] [--timeout-ms N]
//       A listening window takes FILE from netcat (nc -N) over 127.0.0.1, the
//       whole way: socket component, decoder, chat exchange, chat log. Prints
//       the time from netcat's start until the log ends with TEXT; or, with
//       --stall, the longest event-loop stall meanwhile and the longest stall
//       of the idle window over one second before (the machine's noise). The
//       stall meter keeps the loop busy, so it runs apart from the timing.
//   kelvanto-bench-chat append --lines N[,N...]
//       Appends N chat lines one call at a time to the log of a fresh window;
//       prints the cost per line for each N (for a small N, the median over
//       up to 15 fresh windows).
//   kelvanto-bench-chat latency [--samples N] [--warmup N] [--pause-ms N]
//       Two linked windows, this one and one in a peer process that it starts
//       (latency-peer), send lines back and forth by Enter in the entry line;
//       prints median and p99 of the time from Enter until the other log has
//       the line. Then the same over a raw QTcpSocket pair, the floor.
//   kelvanto-bench-chat serve --port P [--marker TEXT] [--blinking] [--timeout-ms N]
//       A listening window for a peer outside this process (the screen probe,
//       the script). Once it listens it prints "window ID", the places of the
//       entry line and of the log in the window's pixels ("entry X Y W H",
//       "log X Y W H") and "ready"; the window is active and the keyboard
//       focus is in the entry line, whose caret does not blink, so that only
//       typing changes its pixels; with --blinking it blinks as the desktop
//       sets it, as for a user. It ends when the log ends with TEXT (and
//       closes the connection, as a user would) or when the peer closes.
//   kelvanto-bench-chat glyphs --shape marks|letters|scripts [--hidden] [--stall] [--seconds N]
//       A listening window takes 20 chat lines a second for N s (8) from a
//       peer process of its own (glyphs-peer): each line "<Peer>", a letter
//       and 9,999 more characters of the shape, CR LF. The shapes: combining
//       marks all on the one letter; more letters (plain text of the same
//       size, the baseline); Latin and Greek letters by turns. The Chat tab
//       is in front, or with --hidden the other one. Prints the CPU time the
//       window's process took per line, from the first line until the log
//       has the last and has drawn it; or, with --stall, the longest
//       event-loop stall meanwhile (a run of its own: the meter takes a core).
//   kelvanto-bench-chat entry [--budget-ms N]
//       Keys into the entry line holding all but one of its MaxLength
//       characters, each timed until it is drawn (KeyTimer): caret moves,
//       typing and deleting in the middle and at the end, a selection of
//       half the text, the whole line replaced and that undone. The same
//       keys into a plain QLineEdit holding the same text, in a window of
//       its own, and into the empty entry line. Each set of keys is repeated
//       for about N ms (1500), at least once; prints the median and the
//       longest key of each, and each key's median. Then Enter sending the
//       entry line at its bound to netcat, until the line is empty and
//       drawn, against Enter sending a short line.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyTimer.h"
#include "PingPong.h"
#include "StallMeter.h"
#include "app/Form1.h"
#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/TabStrip.h"
#include "chat/ChatStream.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using ChatTesting::freeTcpPort;
using ChatTesting::openWindow;

namespace {

constexpr int kLinkTimeoutMs = 20000;
constexpr int kIdleMs = 1000;
constexpr int kSettleMs = 300;
// Small append runs are repeated until they make this many lines, at most
// kAppendMaxRepeats times.
constexpr int kAppendRepeatLines = 30000;
constexpr int kAppendMaxRepeats = 15;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "kelvanto-bench-chat: %s\n", qPrintable(why));
    std::exit(1);
}

void print(const char *key, double value) { std::printf("%s %.3f\n", key, value); }

QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

void showChat(Form1 &window)
{
    window.SSTab1->setCurrentIndex(1);
    QCoreApplication::processEvents();
}

void listen(Form1 &window, quint16 port)
{
    window.Option2->click();
    window.Text2->setText(QString::number(port));
    window.Command1->click();
    if (!window.Winsock1->isListening())
        fail(QStringLiteral("cannot listen on port %1").arg(port));
}

// Runs the event loop until done() holds, looking again whenever something
// quits the loop. Unlike QTest::qWaitFor it never sleeps, so events are
// taken the moment they come.
bool runUntil(const std::function<bool()> &done, QEventLoop &loop, int timeoutMs)
{
    QTimer timeout;
    timeout.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timeout.start(timeoutMs);
    while (!done() && !timedOut)
        loop.exec();
    return done();
}

int flood(const QStringList &args)
{
    const QString dataPath = option(args, QStringLiteral("--data"));
    const QString marker = option(args, QStringLiteral("--marker"));
    const int timeoutMs = option(args, QStringLiteral("--timeout-ms"), QStringLiteral("120000")).toInt();
    QFile data(dataPath);
    if (marker.isEmpty() || !data.open(QIODevice::ReadOnly))
        fail(QStringLiteral("flood needs --data FILE and --marker TEXT"));
    const qint64 tailBytes = std::min<qint64>(data.size(), 1024 * 1024);
    data.seek(data.size() - tailBytes);
    const QString tail = QString::fromUtf8(data.read(tailBytes));

    auto window = openWindow();
    const quint16 port = freeTcpPort();
    listen(*window, port);
    showChat(*window);

    const bool measureStalls = args.contains(QStringLiteral("--stall"));
    StallMeter meter;
    double idleStallMs = 0;
    QTest::qWait(kSettleMs);
    if (measureStalls) {
        QEventLoop idle;
        QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
        meter.start();
        idle.exec();
        meter.stop();
        idleStallMs = meter.longestStallMs();
    }

    // Connected after the chat exchange's own handler, so it sees the log
    // with the arrival already appended.
    QEventLoop loop;
    QElapsedTimer clock;
    double elapsedMs = -1;
    QObject::connect(window->Winsock1, &SocketComponent::dataArrival, &loop, [&] {
        if (elapsedMs < 0 && window->Text5->text().endsWith(marker)) {
            elapsedMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);

    QProcess netcat;
    netcat.setStandardInputFile(dataPath);
    netcat.setStandardOutputFile(QProcess::nullDevice());
    if (measureStalls)
        meter.start();
    clock.start();
    netcat.start(QStringLiteral("nc"), {QStringLiteral("-N"), QStringLiteral("127.0.0.1"), QString::number(port)});
    loop.exec();
    meter.stop();
    if (elapsedMs < 0) {
        netcat.kill();
        netcat.waitForFinished();
        fail(QStringLiteral("the log did not get all of %1 within %2 ms").arg(dataPath).arg(timeoutMs));
    }
    // The log keeps the newest text within its caps, of characters and of
    // lines: it ends as the file ends, as far as both reach.
    const QString kept = window->Text5->text();
    const qsizetype compared = std::min(tail.size(), kept.size());
    if (compared == 0 || !kept.endsWith(QStringView(tail).right(compared)))
        fail(QStringLiteral("the end of the log differs from the end of %1").arg(dataPath));
    // netcat ends once this side closes too.
    window->Winsock1->Close();
    if (!QTest::qWaitFor([&] { return netcat.state() == QProcess::NotRunning; }, kLinkTimeoutMs))
        netcat.kill();
    netcat.waitForFinished();

    if (measureStalls) {
        print("max_stall_ms", meter.longestStallMs());
        print("idle_max_stall_ms", idleStallMs);
    } else {
        print("elapsed_ms", elapsedMs);
    }
    return 0;
}

void printPlace(const char *name, const QWidget &widget)
{
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    const qreal scale = widget.devicePixelRatioF();
    std::printf("%s %d %d %d %d\n", name, qRound(at.x() * scale), qRound(at.y() * scale),
                qRound(widget.width() * scale), qRound(widget.height() * scale));
}

int serve(const QStringList &args)
{
    const quint16 port = quint16(option(args, QStringLiteral("--port")).toUInt());
    const QString marker = option(args, QStringLiteral("--marker"));
    const int timeoutMs = option(args, QStringLiteral("--timeout-ms"), QStringLiteral("300000")).toInt();
    if (port == 0)
        fail(QStringLiteral("serve needs --port P"));
    // A blinking caret would change the entry line's pixels by itself.
    if (!args.contains(QStringLiteral("--blinking")))
        QApplication::setCursorFlashTime(0);
    auto window = openWindow();
    listen(*window, port);
    showChat(*window);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        fail(QStringLiteral("the window did not become active"));
    window->Text6->setFocus();
    QTest::qWait(kSettleMs);

    QEventLoop loop;
    bool ended = false;
    QObject::connect(window->Winsock1, &SocketComponent::dataArrival, &loop, [&] {
        if (!marker.isEmpty() && window->Text5->text().endsWith(marker)) {
            ended = true;
            loop.quit();
        }
    });
    QObject::connect(window->Winsock1, &SocketComponent::peerClosed, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    std::printf("window %llu\n", qulonglong(window->winId()));
    printPlace("entry", *window->Text6);
    printPlace("log", *window->Text5);
    std::printf("ready\n");
    std::fflush(stdout);
    loop.exec();
    if (!ended)
        fail(QStringLiteral("the peer neither sent the end nor closed within %1 ms").arg(timeoutMs));
    window->Winsock1->Close();
    QCoreApplication::processEvents();
    return 0;
}

// Chat lines of a fixed shape, numbered so that no two are alike.
QString benchLine(int i)
{
    return ChatStream::chatLine(
        QStringLiteral("Guest"),
        QStringLiteral("line %1: the quick brown fox jumps over the lazy dog").arg(i, 7, 10, QLatin1Char('0')));
}

double appendCostUs(int lines)
{
    std::vector<QString> text;
    text.reserve(size_t(lines));
    for (int i = 0; i < lines; ++i)
        text.push_back(benchLine(i));
    auto window = openWindow();
    showChat(*window);
    QElapsedTimer clock;
    clock.start();
    for (const QString &line : text)
        window->Text5->appendText(line);
    const double us = clock.nsecsElapsed() / 1e3 / lines;
    QCoreApplication::processEvents();
    return us;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

int append(const QStringList &args)
{
    const QStringList counts =
        option(args, QStringLiteral("--lines"), QStringLiteral("2000,200000")).split(QLatin1Char(','));
    appendCostUs(2000); // warm-up: fonts, glyphs, allocator
    for (const QString &count : counts) {
        // A short run is over in a blink, so it takes the median of several.
        const int lines = std::max(count.toInt(), 1);
        const int repeats = std::clamp(kAppendRepeatLines / lines, 1, kAppendMaxRepeats);
        std::vector<double> costs;
        for (int i = 0; i < repeats; ++i)
            costs.push_back(appendCostUs(lines));
        const QByteArray key = "per_line_us_" + count.toLatin1();
        print(key.constData(), median(costs));
    }
    return 0;
}

struct Spread
{
    double medianUs = 0;
    double p99Us = 0;
};

Spread spread(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    const size_t p99 = std::min(n - 1, (n * 99 + 99) / 100 - 1);
    return {samples[n / 2], samples[p99]};
}

struct PingOptions
{
    int total = 0;
    int warmup = 0;
    int pauseMs = 0;
};

PingOptions pingOptions(const QStringList &args)
{
    PingOptions o;
    o.warmup = option(args, QStringLiteral("--warmup"), QStringLiteral("100")).toInt();
    o.total = o.warmup + option(args, QStringLiteral("--samples"), QStringLiteral("1000")).toInt();
    o.pauseMs = option(args, QStringLiteral("--pause-ms"), QStringLiteral("4")).toInt();
    return o;
}

// The run's time limit: every ping and pause, with room to spare.
int pingTimeoutMs(const PingOptions &o) { return kLinkTimeoutMs + o.total * (o.pauseMs + 20); }

// A window's side: Enter in the entry line sends, the log receives.
void playInWindow(Form1 &window, PingPong &game)
{
    QObject::connect(window.Winsock1, &SocketComponent::dataArrival, &game,
                     [&window, &game] { game.receivedIn(window.Text5->text()); });
}

PingPong::Send enterInWindow(Form1 &window)
{
    return [&window](const QString &body) {
        window.Text6->setText(body);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        const qint64 sentNs = PingPong::nowNs();
        QCoreApplication::sendEvent(window.Text6, &enter);
        return sentNs;
    };
}

// A raw socket's side: the least a Qt program does to pass a line on.
void playOnSocket(QTcpSocket &socket, PingPong &game)
{
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto received = std::make_shared<QString>();
    QObject::connect(&socket, &QIODevice::readyRead, &game, [&socket, &game, received] {
        *received += QString::fromUtf8(socket.readAll());
        game.receivedIn(*received);
        if (received->size() > 4096)
            received->remove(0, received->size() - 256);
    });
}

PingPong::Send writeOnSocket(QTcpSocket &socket)
{
    return [&socket](const QString &body) {
        const QByteArray line = (body + QStringLiteral("\r\n")).toUtf8();
        const qint64 sentNs = PingPong::nowNs();
        socket.write(line);
        socket.flush();
        return sentNs;
    };
}

// The peer process: connects to the port, opens the ping-pong, answers, and
// prints the times of the pings it received.
int latencyPeer(const QStringList &args)
{
    const PingOptions o = pingOptions(args);
    const QString kind = option(args, QStringLiteral("--kind"));
    const QString port = option(args, QStringLiteral("--port"));
    std::unique_ptr<Form1> window;
    QTcpSocket socket;
    std::unique_ptr<PingPong> game;
    if (kind == QLatin1String("chat")) {
        window = openWindow();
        window->Option1->click();
        window->Text4->setText(QStringLiteral("127.0.0.1"));
        window->Text1->setText(port);
        window->Command2->click();
        if (!QTest::qWaitFor([&] { return window->Label7->text() == ChatTesting::Status::Connected; }, kLinkTimeoutMs))
            fail(QStringLiteral("the peer window did not connect"));
        showChat(*window);
        game = std::make_unique<PingPong>(o.total, o.pauseMs, enterInWindow(*window));
        playInWindow(*window, *game);
    } else {
        socket.connectToHost(QHostAddress::LocalHost, quint16(port.toUInt()));
        if (!socket.waitForConnected(kLinkTimeoutMs))
            fail(QStringLiteral("the peer socket did not connect"));
        game = std::make_unique<PingPong>(o.total, o.pauseMs, writeOnSocket(socket));
        playOnSocket(socket, *game);
    }
    QEventLoop loop;
    QObject::connect(game.get(), &PingPong::finished, &loop, &QEventLoop::quit);
    game->start();
    if (!runUntil([&] { return game->isFinished(); }, loop, pingTimeoutMs(o)))
        fail(QStringLiteral("the ping-pong did not end"));
    for (size_t i = 0; i < game->sentNs().size(); ++i)
        std::printf("ping %zu %lld %lld\n", i, qlonglong(game->sentNs()[i]), qlonglong(game->arrivedNs()[i]));
    return 0;
}

// This side listens, starts the peer process, and plays until both are done.
std::vector<double> pingPong(const QString &kind, const QStringList &args)
{
    const PingOptions o = pingOptions(args);
    const quint16 port = freeTcpPort();
    std::unique_ptr<Form1> window;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> socket;
    std::unique_ptr<PingPong> game;
    if (kind == QLatin1String("chat")) {
        window = openWindow();
        listen(*window, port);
        showChat(*window);
        game = std::make_unique<PingPong>(o.total, o.pauseMs, enterInWindow(*window));
        playInWindow(*window, *game);
    } else {
        if (!server.listen(QHostAddress::LocalHost, port))
            fail(QStringLiteral("cannot listen on port %1").arg(port));
    }

    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList peerArgs{QStringLiteral("latency-peer"), QStringLiteral("--kind"), kind, QStringLiteral("--port"),
                         QString::number(port)};
    for (const char *name : {"--samples", "--warmup", "--pause-ms"}) {
        const QString value = option(args, QLatin1String(name));
        if (!value.isEmpty())
            peerArgs << QLatin1String(name) << value;
    }
    peer.start(QCoreApplication::applicationFilePath(), peerArgs);

    if (!window) {
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, kLinkTimeoutMs))
            fail(QStringLiteral("the peer socket did not connect"));
        socket.reset(server.nextPendingConnection());
        game = std::make_unique<PingPong>(o.total, o.pauseMs, writeOnSocket(*socket));
        playOnSocket(*socket, *game);
    }
    QEventLoop loop;
    QObject::connect(game.get(), &PingPong::finished, &loop, &QEventLoop::quit);
    QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
    const bool ended =
        runUntil([&] { return game->isFinished() && peer.state() == QProcess::NotRunning; }, loop, pingTimeoutMs(o));
    if (!ended || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        peer.kill();
        peer.waitForFinished();
        fail(QStringLiteral("the %1 ping-pong did not end well").arg(kind));
    }

    // "ping <number> <sent> <arrived>" from the peer, by number.
    std::vector<qint64> peerSent(size_t(o.total), -1), peerArrived(size_t(o.total), -1);
    const QList<QByteArray> lines = peer.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(' ');
        const int number = f.value(1).toInt();
        if (f.size() == 4 && f[0] == "ping" && number >= 0 && number < o.total) {
            peerSent[size_t(number)] = f[2].toLongLong();
            peerArrived[size_t(number)] = f[3].toLongLong();
        }
    }
    std::vector<double> samples = PingPong::oneWayUs(game->sentNs(), peerArrived, o.warmup);
    const std::vector<double> back = PingPong::oneWayUs(peerSent, game->arrivedNs(), o.warmup);
    samples.insert(samples.end(), back.begin(), back.end());
    if (samples.size() < size_t(o.total - o.warmup))
        fail(QStringLiteral("the %1 ping-pong lost pings").arg(kind));
    return samples;
}

int latency(const QStringList &args)
{
    const Spread raw = spread(pingPong(QStringLiteral("raw"), args));
    const Spread chat = spread(pingPong(QStringLiteral("chat"), args));
    print("chat_median_us", chat.medianUs);
    print("chat_p99_us", chat.p99Us);
    print("raw_median_us", raw.medianUs);
    print("raw_p99_us", raw.p99Us);
    return 0;
}

// ---- keys in a full entry line ----

// What the text is checked to be after a key, so that no figure comes from
// keys that went elsewhere or did nothing.
enum class Effect {
    Unchecked,
    OneMore, // one character more than the text the keys started from
    OnlyTheLetter, // the typed letter alone
    AllButOne, // the text the keys started from, less the one Delete took
};

// A key of the round, by the name its figures print under.
struct EntryKey
{
    const char *name;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    char letter = 0; // typed in place of key when set
    bool caretToMiddle = false; // the caret is put in the middle first, untimed
    Effect effect = Effect::Unchecked;
};

// In this order, from the caret in the middle of the text.
const EntryKey kEntryKeys[] = {
    {"left", Qt::Key_Left},
    {"right", Qt::Key_Right},
    {"ctrl_left", Qt::Key_Left, Qt::ControlModifier},
    {"home", Qt::Key_Home},
    {"end", Qt::Key_End},
    {"letter_at_end", Qt::Key_unknown, Qt::NoModifier, 'x', false, Effect::OneMore},
    {"backspace_at_end", Qt::Key_Backspace},
    {"letter_in_middle", Qt::Key_unknown, Qt::NoModifier, 'x', true, Effect::OneMore},
    {"backspace", Qt::Key_Backspace},
    {"delete", Qt::Key_Delete},
    {"shift_end", Qt::Key_End, Qt::ShiftModifier},
    {"ctrl_a", Qt::Key_A, Qt::ControlModifier},
    {"letter_over_all", Qt::Key_unknown, Qt::NoModifier, 'y', false, Effect::OnlyTheLetter},
    {"ctrl_z", Qt::Key_Z, Qt::ControlModifier, 0, false, Effect::AllButOne},
};

bool hasEffect(const EntryKey &key, const QString &now, const QString &start)
{
    switch (key.effect) {
    case Effect::Unchecked: return true;
    case Effect::OneMore: return now.size() == start.size() + 1;
    case Effect::OnlyTheLetter: return now == QChar::fromLatin1(key.letter);
    case Effect::AllButOne: return now.size() == std::max<qsizetype>(start.size() - 1, 0);
    }
    return false;
}

// Words, so that a word key has boundaries to find.
QString entryText(qsizetype length)
{
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog 0123456789 ");
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

struct KeySamples
{
    std::map<std::string, std::vector<double>> byKey;
    std::vector<double> all;
    int drawn = 0;
};

// The keys once, from text with the caret in its middle.
template <typename Box>
void typeEntryKeys(Box &box, const QString &text, KeyTimer &timer, KeySamples &samples)
{
    box.setText(text);
    box.setCursorPosition(int(text.size() / 2));
    timer.settle();
    for (const EntryKey &k : kEntryKeys) {
        if (k.caretToMiddle) {
            box.setCursorPosition(int(box.text().size() / 2));
            timer.settle();
        }
        const KeyTimer::Timing t = k.letter ? timer.type(k.letter) : timer.press(k.key, k.modifiers);
        samples.byKey[k.name].push_back(t.ms);
        samples.all.push_back(t.ms);
        samples.drawn += t.drew;
        if (!hasEffect(k, box.text(), text))
            fail(QStringLiteral("the key %1 did not do its work: %2 characters left")
                     .arg(QLatin1String(k.name))
                     .arg(box.text().size()));
    }
}

// The keys again and again for about budgetMs, at least once.
template <typename Box>
void printEntryKeys(const char *kind, Box &box, const QString &text, int budgetMs)
{
    box.window()->activateWindow();
    box.setFocus();
    if (!QTest::qWaitForWindowActive(box.window()) || !QTest::qWaitFor([&] { return box.hasFocus(); }))
        fail(QStringLiteral("the %1 box did not get the keyboard").arg(QLatin1String(kind)));
    KeyTimer timer(&box);
    KeySamples samples;
    QElapsedTimer spent;
    spent.start();
    do
        typeEntryKeys(box, text, timer, samples);
    while (spent.elapsed() < budgetMs && samples.byKey.begin()->second.size() < 50);

    const std::string prefix(kind);
    print((prefix + "_median_ms").c_str(), median(samples.all));
    print((prefix + "_max_ms").c_str(), *std::max_element(samples.all.begin(), samples.all.end()));
    print((prefix + "_drawn_share").c_str(), double(samples.drawn) / double(samples.all.size()));
    for (const auto &[name, times] : samples.byKey)
        print((prefix + "_" + name + "_ms").c_str(), median(times));
}

// Enter sends the entry line to netcat; timed until the line is empty and
// drawn. Between two, the window waits until netcat has had all it sent.
double enterMedianMs(Form1 &window, const QString &body, const QString &sentPath, qint64 &sentBytes, int budgetMs)
{
    KeyTimer timer(window.Text6);
    std::vector<double> times;
    QElapsedTimer spent;
    spent.start();
    do {
        window.Text6->setText(body);
        timer.settle();
        times.push_back(timer.press(Qt::Key_Return).ms);
        if (!window.Text6->text().isEmpty())
            fail(QStringLiteral("Enter did not send the entry line"));
        sentBytes += ChatStream::chatLine(window.Text3->text(), body).toUtf8().size();
        if (!QTest::qWaitFor([&] { return QFileInfo(sentPath).size() == sentBytes; }, kLinkTimeoutMs))
            fail(QStringLiteral("netcat did not get the lines sent"));
    } while (spent.elapsed() < budgetMs && times.size() < 20);
    return median(times);
}

void printEnter(Form1 &window, int budgetMs)
{
    QTemporaryDir folder;
    const QString sentPath = folder.filePath(QStringLiteral("sent"));
    const quint16 port = freeTcpPort();
    listen(window, port);
    QProcess netcat;
    netcat.setStandardOutputFile(sentPath);
    netcat.start(QStringLiteral("nc"), {QStringLiteral("-d"), QStringLiteral("127.0.0.1"), QString::number(port)});
    if (!QTest::qWaitFor([&] { return window.Winsock1->isConnected(); }, kLinkTimeoutMs))
        fail(QStringLiteral("netcat did not connect"));
    window.activateWindow();
    window.Text6->setFocus();

    qint64 sentBytes = 0;
    const double shortMs = enterMedianMs(window, QStringLiteral("the quick brown fox jumps over the lazy dog"),
                                         sentPath, sentBytes, budgetMs / 2);
    const double fullMs = enterMedianMs(window, entryText(EntryLine::MaxLength), sentPath, sentBytes, budgetMs);
    print("enter_full_ms", fullMs);
    print("enter_short_ms", shortMs);

    window.Winsock1->Close();
    if (!QTest::qWaitFor([&] { return netcat.state() == QProcess::NotRunning; }, kLinkTimeoutMs))
        netcat.kill();
    netcat.waitForFinished();
}

int entry(const QStringList &args)
{
    const int budgetMs = option(args, QStringLiteral("--budget-ms"), QStringLiteral("1500")).toInt();
    // A blinking caret would draw between the keys.
    QApplication::setCursorFlashTime(0);
    auto window = openWindow();
    showChat(*window);
    QObject::connect(window.get(), &Form1::messageBoxShown, window.get(),
                     [](QMessageBox *box) { fail(QStringLiteral("the window showed a message: ") + box->text()); });

    // The old entry line: a plain line edit, as wide and in the same font,
    // in a window of its own beside the program's.
    QLineEdit plain;
    plain.setMaxLength(EntryLine::MaxLength);
    plain.setFont(window->Text6->font());
    plain.resize(window->Text6->size());
    plain.move(window->frameGeometry().right() + 20, 0);
    plain.show();
    if (!QTest::qWaitForWindowExposed(&plain))
        fail(QStringLiteral("the line edit's window was not shown"));

    // All but one character, so that a typed letter still fits.
    const QString full = entryText(EntryLine::MaxLength - 1);
    // Warm-up: fonts, glyphs, the allocator.
    {
        KeyTimer timer(window->Text6);
        KeySamples ignored;
        typeEntryKeys(*window->Text6, QStringLiteral("a short line"), timer, ignored);
    }
    printEntryKeys("lineedit", plain, full, budgetMs);
    printEntryKeys("full", *window->Text6, full, budgetMs);
    printEntryKeys("empty", *window->Text6, QString(), budgetMs);
    printEnter(*window, budgetMs);
    return 0;
}

// ---- hostile text at chat pace ----

constexpr int kGlyphsLinesPerSecond = 20;
constexpr int kGlyphsTimeoutMs = 120000;
const QString kGlyphsEnd = QStringLiteral("<Peer>end of the glyphs\r\n");

// A chat line of the peer's: a letter and 9,999 more characters of a shape.
QString glyphsLine(const QString &shape)
{
    QString body = QStringLiteral("a");
    if (shape == QLatin1String("marks"))
        body += QString(9999, QChar(0x0301));
    else if (shape == QLatin1String("letters"))
        body += QString(9999, QLatin1Char('a'));
    else if (shape == QLatin1String("scripts"))
        body += QStringLiteral(u"\u03b1a").repeated(5000).left(9999);
    else
        fail(QStringLiteral("no such shape: ") + shape);
    return ChatStream::chatLine(QStringLiteral("Peer"), body);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The peer process: connects, writes one line every 1/20 s on the clock
// (late lines go at once, so the pace holds on average), then the end.
int glyphsPeer(const QStringList &args)
{
    const quint16 port = quint16(option(args, QStringLiteral("--port")).toUInt());
    const int lines = option(args, QStringLiteral("--lines")).toInt();
    const QByteArray line = glyphsLine(option(args, QStringLiteral("--shape"))).toUtf8();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kLinkTimeoutMs))
        fail(QStringLiteral("the glyphs peer did not connect"));
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setSingleShot(true);
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        socket.write(line);
        if (++sent == lines) {
            socket.write(kGlyphsEnd.toUtf8());
            loop.quit();
            return;
        }
        pace.start(int(std::max<qint64>(0, qint64(sent) * 1000 / kGlyphsLinesPerSecond - clock.elapsed())));
    });
    pace.start(0);
    loop.exec();
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kLinkTimeoutMs))
            fail(QStringLiteral("the glyphs peer could not write"));
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(kLinkTimeoutMs);
    return 0;
}

int glyphs(const QStringList &args)
{
    const QString shape = option(args, QStringLiteral("--shape"));
    const int lines = option(args, QStringLiteral("--seconds"), QStringLiteral("8")).toInt() * kGlyphsLinesPerSecond;
    glyphsLine(shape); // a shape that does not exist fails here
    auto window = openWindow();
    const quint16 port = freeTcpPort();
    listen(*window, port);
    if (!args.contains(QStringLiteral("--hidden")))
        showChat(*window);
    QTest::qWait(kSettleMs);

    QEventLoop loop;
    StallMeter meter;
    const bool measureStalls = args.contains(QStringLiteral("--stall"));
    double cpuAtStart = -1;
    QObject::connect(window->Winsock1, &SocketComponent::dataArrival, &loop, [&] {
        if (cpuAtStart < 0) {
            cpuAtStart = cpuSeconds();
            if (measureStalls)
                meter.start();
        }
        if (window->Text5->text().endsWith(kGlyphsEnd))
            loop.quit();
    });
    QTimer::singleShot(kGlyphsTimeoutMs, &loop, &QEventLoop::quit);
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("glyphs-peer"), QStringLiteral("--port"), QString::number(port),
                QStringLiteral("--shape"), shape, QStringLiteral("--lines"), QString::number(lines)});
    loop.exec();
    if (!window->Text5->text().endsWith(kGlyphsEnd))
        fail(QStringLiteral("the log did not get the %1 lines within %2 ms").arg(lines).arg(kGlyphsTimeoutMs));
    // Until what came is drawn.
    if (!QTest::qWaitFor([&] { return !window->Text5->isDrawingDue(); }, kLinkTimeoutMs))
        fail(QStringLiteral("the log did not draw the last lines"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double cpu = cpuSeconds() - cpuAtStart;
    meter.stop();
    if (!QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, kLinkTimeoutMs))
        peer.kill();
    peer.waitForFinished();

    if (measureStalls)
        print("max_stall_ms", meter.longestStallMs());
    else
        print("cpu_per_line_ms", cpu * 1000 / lines);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Form1::Title);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    int result = 1;
    if (mode == QLatin1String("flood"))
        result = flood(args);
    else if (mode == QLatin1String("append"))
        result = append(args);
    else if (mode == QLatin1String("latency"))
        result = latency(args);
    else if (mode == QLatin1String("latency-peer"))
        result = latencyPeer(args);
    else if (mode == QLatin1String("serve"))
        result = serve(args);
    else if (mode == QLatin1String("entry"))
        result = entry(args);
    else if (mode == QLatin1String("glyphs"))
        result = glyphs(args);
    else if (mode == QLatin1String("glyphs-peer"))
        result = glyphsPeer(args);
    else
        fail(QStringLiteral("usage: kelvanto-bench-chat flood|append|latency|serve|entry|glyphs [options]"));
    std::fflush(stdout);
    return result;
}
