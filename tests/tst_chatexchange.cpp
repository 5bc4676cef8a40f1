/*
 * Drives chat windows with key presses, clicks and pastes, over real local TCP links, and checks
 * the bytes that go out against the text that lands in the logs. Most tests open a window, link it
 * either to a second window or to a bare socket peer, clear the peer's record of the greeting,
 * then act and compare. Data methods feed rows to the test of the same name, and the helpers above
 * the class turn a row's enum value into a user action. Local effects are mostly compared at once,
 * while anything that crosses a socket is polled with a time limit.
 */
#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/PictureBox.h"
#include "app/controls/TabStrip.h"
#include "net/SocketComponent.h"
#include "support/ChatTesting.h"

using namespace ChatTesting;
using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for one wait. The polling checks return as soon as their condition
// holds, so a large value costs time only when a test fails.
constexpr int kWait = 20000;

// The six emoticons must stay last, together and in the order of the array in emoticonEntry, which
// indexes it by the distance from Smile. Yelling is 6 and Smile is 3, so Yelling gives index 3,
// the entry s4.
enum Way { EnterKey, KeypadEnterKey, SendPicture, Smile, Frown, Laughing, Yelling, Confused, Cool };
// States in which the window has no open connection. Connecting is the one that later turns into
// an open connection within the same test.
enum Situation { NothingDone, Listening, Connecting, Refused, PeerClosed, UserClosed };

// Valid for Smile to Cool only: a smaller value would give a negative index, since nothing here
// checks the range.
QAction *emoticonEntry(Form1 &window, Way way)
{
    QAction *entries[] = {window.s1, window.s2, window.s3, window.s4, window.s5, window.s6};
    return entries[way - Smile];
}

// Sends what the entry line holds, the way the user chose.
bool send(Form1 &window, Way way)
{
    // The entry line, the send picture and the emoticon picture are used on tab 1, so that tab is
    // brought forward before any input is delivered.
    showTab(window, 1);
    switch (way) {
    case EnterKey: QTest::keyClick(window.Text6, Qt::Key_Return); return true;
    // The keypad key has its own key code and carries the keypad modifier, so it exercises a
    // different key event from Return.
    case KeypadEnterKey: QTest::keyClick(window.Text6, Qt::Key_Enter, Qt::KeypadModifier); return true;
    case SendPicture: click(window.Image2); return true;
    // All six emoticons come here. This is the only branch that can report failure; the others
    // return true once the input is delivered, whether or not the window sent something.
    default: return chooseEmoticon(window, emoticonEntry(window, way));
    }
}

void typeLine(Form1 &window, const QString &text)
{
    showTab(window, 1);
    typeInto(window.Text6, text);
}

// The window links with a peer of the test's own; the greeting, if any, is
// taken off what the peer received.
bool linkAndTakeGreeting(Form1 &window, Side side, RawPeer &peer)
{
    // With side as Client the window connects to the peer, with Server it is the peer that
    // connects to the window.
    if (!linkWithRawPeer(window, side, peer, kWait))
        return false;
    // Only a window that connects sends a greeting, the four bytes "USER" with no line end.
    // Waiting for exactly these bytes keeps a late greeting from turning up in front of the first
    // chat line.
    if (side == Client && !QTest::qWaitFor([&] { return peer.received == "USER"; }, kWait))
        return false;
    // From here on peer.received holds chat lines alone, so tests can compare it whole instead of
    // searching in it.
    peer.received.clear();
    return true;
}

// The caret stands at the end of the log's text.
bool caretAtEnd(Form1 &window) { return window.Text5->caretPosition() == window.Text5->shownLength(); }

// The log as it shows on screen: every line end becomes one line break.
QString shownLog(Form1 &window) { return window.Text5->shownText(0, window.Text5->shownLength()); }

// The window's own descriptor of its connection with the peer at peerPort.
int windowDescriptorFor(quint16 peerPort)
{
    // Both ends of the link live in this process, so its descriptors are probed one by one. Those
    // that are closed, are no sockets or have no peer make getpeername fail and are passed over.
    // The remote port tells the window's end from the peer's own end, whose remote port is the
    // window's.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            continue;
        // A server listening on every address sees an IPv4 client as IPv6.
        const quint16 port = address.ss_family == AF_INET6
                                 ? ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port)
                                 : ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
        // The port was turned from network to host byte order above, so it compares directly with
        // the number the peer reports.
        if (port == peerPort)
            return fd;
    }
    // No descriptor is negative, so callers test the result for being at least 0.
    return -1;
}

// Waits until the system has taken the peer's reset on that descriptor. The
// event loop does not run meanwhile, so the window has not seen it yet.
bool waitForSystemToTakeReset(int fd, int timeoutMs)
{
    // The limit covers the whole loop, not one probe.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // TCP_INFO reads the kernel's view of the connection without reading data or taking the
        // pending socket error, so the window still meets the reset by itself later. A reset puts
        // the connection straight into TCP_CLOSE.
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE)
            return true;
        // Tested after the probe, so even a timeout of 0 looks at the state once.
        if (deadline.hasExpired())
            return false;
        // qSleep blocks the thread. QTest::qWait would process events here and let the window
        // notice the reset, which would defeat the tests that depend on it.
        QTest::qSleep(1);
    }
}

} // namespace

// Lets the test data tables store these enums, so addColumn and QFETCH can carry them as typed
// values.
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Situation)

// Lines typed and emoticons chosen on the Chat tab, their local copies, and
// the chat log that shows whatever arrives.
class ChatExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // For the spies on the window's message boxes.
        qRegisterMetaType<QMessageBox *>();
    }

    // Each row pairs the bytes the peer must get with the text the sender's own log must show,
    // because the two can differ in the name. The wire carries the screen name whichever way was
    // used. The local copy carries the screen name for Enter but the echo name for the picture and
    // the emoticons: a listening "Guest" who clicks the picture sends "<Guest>hello" and sees
    // "<USER>hello".
    void shouldSendChatLineAndWriteLocalCopy_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("localCopy");

        // A side that only listened keeps the echo name "USER"; a side that
        // connected has the screen name copied into it.
        QTest::newRow("server, Enter") << Server << u"Guest"_s << u"hello"_s << EnterKey
                                       << QByteArray("<Guest>hello\r\n") << u"<Guest>hello\r\n"_s;
        QTest::newRow("server, keypad Enter") << Server << u"Guest"_s << u"hello"_s << KeypadEnterKey
                                              << QByteArray("<Guest>hello\r\n") << u"<Guest>hello\r\n"_s;
        QTest::newRow("server, send picture") << Server << u"Guest"_s << u"hello"_s << SendPicture
                                              << QByteArray("<Guest>hello\r\n") << u"<USER>hello\r\n"_s;
        QTest::newRow("client, Enter") << Client << u"Guest"_s << u"hello"_s << EnterKey
                                       << QByteArray("<Guest>hello\r\n") << u"<Guest>hello\r\n"_s;
        QTest::newRow("client, send picture") << Client << u"Guest"_s << u"hello"_s << SendPicture
                                              << QByteArray("<Guest>hello\r\n") << u"<Guest>hello\r\n"_s;

        // An empty line is still sent: the name in its brackets and CR LF go out with nothing
        // between them.
        QTest::newRow("server, Enter, empty line")
            << Server << u"Guest"_s << QString() << EnterKey << QByteArray("<Guest>\r\n") << u"<Guest>\r\n"_s;
        QTest::newRow("server, send picture, empty line")
            << Server << u"Guest"_s << QString() << SendPicture << QByteArray("<Guest>\r\n") << u"<USER>\r\n"_s;
        QTest::newRow("client, Enter, empty name")
            << Client << QString() << u"hi"_s << EnterKey << QByteArray("<>hi\r\n") << u"<>hi\r\n"_s;
        QTest::newRow("client, send picture, empty name")
            << Client << QString() << u"hi"_s << SendPicture << QByteArray("<>hi\r\n") << u"<>hi\r\n"_s;
        // The two names part clearly here: the peer gets empty brackets from the empty screen
        // name, while the local copy still shows the echo name.
        QTest::newRow("server, send picture, empty name")
            << Server << QString() << u"hi"_s << SendPicture << QByteArray("<>hi\r\n") << u"<USER>hi\r\n"_s;
        // Angle brackets in the body or the name are neither escaped nor removed, on the wire or
        // in the log.
        QTest::newRow("client, Enter, marks in body")
            << Client << u"Guest"_s << u"<b>x</b> > <"_s << EnterKey << QByteArray("<Guest><b>x</b> > <\r\n")
            << u"<Guest><b>x</b> > <\r\n"_s;
        QTest::newRow("client, Enter, marks in name")
            << Client << u"<A>"_s << u"x"_s << EnterKey << QByteArray("<<A>>x\r\n") << u"<<A>>x\r\n"_s;
        // Text travels as UTF-8, so ë goes out as the two bytes C3 AB and é as C3 A9, while the
        // log shows one character for each.
        QTest::newRow("server, Enter, non-ASCII")
            << Server << u"Zoë"_s << u"café ok"_s << EnterKey << QByteArray("<Zo\xc3\xab>caf\xc3\xa9 ok\r\n")
            << u"<Zoë>café ok\r\n"_s;

        // Emoticons: the entry line's text is dropped.
        const struct
        {
            Way way;
            const char *name;
            QByteArray code;
        } emoticons[] = {{Smile, "Smile", ":)"},      {Frown, "Frown", ":("},        {Laughing, "Laughing", ":D"},
                         {Yelling, "Yelling", ">:o"}, {Confused, "Confused", ":\\"}, {Cool, "Cool", "8)"}};
        // Six emoticons for two sides make twelve rows. "typed text" appears in neither expected
        // value, which proves that the code is sent in place of the entry line and not added to
        // it.
        for (const auto &e : emoticons) {
            const QString code = QString::fromLatin1(e.code);
            QTest::addRow("server, %s", e.name)
                << Server << u"Guest"_s << u"typed text"_s << e.way << "<Guest>" + e.code + "\r\n"
                << u"<USER>"_s + code + u"\r\n"_s;
            QTest::addRow("client, %s", e.name)
                << Client << u"Guest"_s << u"typed text"_s << e.way << "<Guest>" + e.code + "\r\n"
                << u"<Guest>"_s + code + u"\r\n"_s;
        }
    }

    // Checks one send on both ends, then sends a second line to prove that the first produced
    // nothing extra.
    void shouldSendChatLineAndWriteLocalCopy()
    {
        QFETCH(Side, side);
        QFETCH(QString, screenName);
        QFETCH(QString, typed);
        QFETCH(Way, way);
        QFETCH(QByteArray, wire);
        QFETCH(QString, localCopy);
        auto window = openWindow();
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);
        // The name has to be in place before the link is made, because a connecting window copies
        // it into its echo name at that time.
        typeInto(window->Text3, screenName);
        RawPeer peer;
        QVERIFY(linkAndTakeGreeting(*window, side, peer));

        typeLine(*window, typed);
        QVERIFY(send(*window, way));
        // Compared without waiting: the local copy, the emptied entry line and the caret must all
        // be settled when the input call returns. Only the peer's bytes need the event loop.
        QCOMPARE(window->Text5->text(), localCopy);
        QVERIFY(window->Text6->text().isEmpty());
        QVERIFY(caretAtEnd(*window));
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, wire, kWait);

        // One line per send, and nothing after it.
        typeLine(*window, u"end"_s);
        // A match on the first line alone could come just before a duplicate arrives. TCP keeps
        // the order, so once "end" is in, anything sent earlier would stand before it:
        // "<Guest>hello" must be followed directly by "<Guest>end".
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, wire + "<" + screenName.toUtf8() + ">end\r\n", kWait);
        QCOMPARE(boxes.count(), 0);
    }

    // A double click contains two presses, and the second must not send the line that the first
    // one has just emptied.
    void shouldSendOneLineForDoubleClickOnSendPicture()
    {
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkAndTakeGreeting(*window, Server, peer));
        typeLine(*window, u"once"_s);
        // Created after the typing, so the only change it can count is the emptying by a send. A
        // second send of the empty line might change no text, which is why the wire is checked as
        // well.
        QSignalSpy edits(window->Text6, &EntryLine::textChanged);

        // Through the window, as the window system delivers a double click.
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           window->Image2->mapTo(window.get(), window->Image2->rect().center()));
        QVERIFY(window->Text6->text().isEmpty());
        QCOMPARE(edits.count(), 1); // emptied once, by the one send
        QCOMPARE(window->Text5->text(), u"<USER>once\r\n"_s);

        // No empty line follows: the next one sent comes right after it.
        typeLine(*window, u"next"_s);
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("<Guest>once\r\n<Guest>next\r\n"), kWait);
        QCOMPARE(window->Text5->text(), u"<USER>once\r\n<Guest>next\r\n"_s);
    }

    // The expected logs are given per window, not per role, so the test picks the sender's and the
    // receiver's from the same row. Each server log begins with "USER", the greeting that the
    // connecting client sent; the client gets no greeting and its log starts with the chat line.
    void shouldShowScreenNameToPeerWhateverTheLocalCopy_data()
    {
        QTest::addColumn<Side>("sender");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("serverLog");
        QTest::addColumn<QString>("clientLog");

        QTest::newRow("server, Enter") << Server << EnterKey << u"USER<Guest>hi\r\n"_s << u"<Guest>hi\r\n"_s;
        QTest::newRow("server, send picture") << Server << SendPicture << u"USER<USER>hi\r\n"_s << u"<Guest>hi\r\n"_s;
        QTest::newRow("server, Yelling") << Server << Yelling << u"USER<USER>>:o\r\n"_s << u"<Guest>>:o\r\n"_s;
        QTest::newRow("client, Enter") << Client << EnterKey << u"USER<Guest>hi\r\n"_s << u"<Guest>hi\r\n"_s;
        QTest::newRow("client, send picture") << Client << SendPicture << u"USER<Guest>hi\r\n"_s << u"<Guest>hi\r\n"_s;
        QTest::newRow("client, Confused") << Client << Confused << u"USER<Guest>:\\\r\n"_s << u"<Guest>:\\\r\n"_s;
    }

    // Links two real windows, so what one sends is read and displayed by the other's own code.
    void shouldShowScreenNameToPeerWhateverTheLocalCopy()
    {
        QFETCH(Side, sender);
        QFETCH(Way, way);
        QFETCH(QString, serverLog);
        QFETCH(QString, clientLog);
        auto server = openWindow();
        auto client = openWindow();
        QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        // The greeting must be in the server's log before anything is sent. Otherwise a local copy
        // written by the server could land in front of it and change the expected text.
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER"_s, kWait);
        Form1 &sending = sender == Server ? *server : *client;
        Form1 &receiving = sender == Server ? *client : *server;

        typeLine(sending, u"hi"_s);
        QVERIFY(send(sending, way));
        // The receiver's log is polled because the line crosses the socket. The sender's needs no
        // wait, as its copy is written during the send.
        QTRY_COMPARE_WITH_TIMEOUT(receiving.Text5->text(), sender == Server ? clientLog : serverLog, kWait);
        QCOMPARE(sending.Text5->text(), sender == Server ? serverLog : clientLog);
        QVERIFY(caretAtEnd(*server));
        QVERIFY(caretAtEnd(*client));
        // The greeting runs into the line after it.
        QCOMPARE(shownLog(*server), QString(serverLog).replace(u"\r\n"_s, u"\n"_s));
    }

    // The echo name changes when the window connects, not when it listens or when the name field
    // is edited. After connecting as Ann, closing and listening as Bob, the peer sees "<Bob>hi"
    // while the local copy still says "<Ann>hi".
    void shouldKeepEchoNameOfAnEarlierConnect()
    {
        auto window = openWindow();
        RawPeer first;
        typeInto(window->Text3, u"Ann"_s);
        QVERIFY(linkAndTakeGreeting(*window, Client, first));
        click(window->Command3);
        typeInto(window->Text3, u"Bob"_s);

        RawPeer second;
        QVERIFY(linkAndTakeGreeting(*window, Server, second));
        typeLine(*window, u"hi"_s);
        QVERIFY(send(*window, SendPicture));
        QTRY_COMPARE_WITH_TIMEOUT(second.received, QByteArray("<Bob>hi\r\n"), kWait);
        QCOMPARE(window->Text5->text(), u"<Ann>hi\r\n"_s);
    }

    // Opening the menu and leaving it with Escape must change neither the entry line, the log nor
    // the wire.
    void shouldOpenEmoticonMenuAtPointerAndDoNothingWhenDismissed()
    {
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkAndTakeGreeting(*window, Server, peer));
        typeLine(*window, u"keep me"_s);
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);

        const QPoint pointer = window->Image4->mapToGlobal(window->Image4->rect().center());
        // The real pointer is moved first, because the menu's place is compared with this point
        // and a simulated click need not move the pointer there.
        QCursor::setPos(pointer);
        click(window->Image4);
        QTRY_VERIFY_WITH_TIMEOUT(window->mnuList->isVisible(), kWait);
        // A corner of the menu is at the pointer, whichever way the screen lets it open.
        QVERIFY2(window->mnuList->geometry().adjusted(-1, -1, 1, 1).contains(pointer),
                 qPrintable(u"menu at %1,%2, pointer at %3,%4"_s.arg(window->mnuList->x())
                                .arg(window->mnuList->y())
                                .arg(pointer.x())
                                .arg(pointer.y())));

        QTest::keyClick(window->mnuList, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window->mnuList->isVisible(), kWait);
        QCOMPARE(window->Text6->text(), u"keep me"_s);
        QVERIFY(window->Text5->text().isEmpty());
        QCOMPARE(boxes.count(), 0);

        // Nothing went out before the next line.
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("<Guest>keep me\r\n"), kWait);
    }

    // The pasted text holds all three kinds of line end, CR LF, CR and LF. They must pass through
    // the entry line, the wire and both logs untouched, as one send with one name in front.
    void shouldSendPastedLineBreaksUnchanged()
    {
        auto server = openWindow();
        auto client = openWindow();
        QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        showTab(*client, 1);
        client->Text6->setFocus();
        QGuiApplication::clipboard()->setText(u"a\r\nb\rc\nd <e>"_s);
        QTest::keyClick(client->Text6, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(client->Text6->text(), u"a\r\nb\rc\nd <e>"_s);
        QTest::keyClick(client->Text6, Qt::Key_Return);

        QCOMPARE(client->Text5->text(), u"<Guest>a\r\nb\rc\nd <e>\r\n"_s);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>a\r\nb\rc\nd <e>\r\n"_s, kWait);
        // Only the displayed form unifies them: each of the three becomes a single break, and so
        // does the CR LF that ends the line.
        QCOMPARE(shownLog(*server), u"USER<Guest>a\nb\nc\nd <e>\n"_s);
    }

    // The rows sit on both sides of the limit. With 10 characters present, pasting max - 10 gives
    // exactly max and is taken, while max - 9 gives max + 1 and is refused. In the last row the
    // selected text goes away as the paste comes in, so a full line can be replaced by another
    // full one.
    void shouldTakeALongLineAndRefuseTextPastIt_data()
    {
        QTest::addColumn<int>("already");
        QTest::addColumn<int>("pasted");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("taken");
        const int max = EntryLine::MaxLength;
        QTest::newRow("a paste of the whole bound") << 0 << max << false << true;
        QTest::newRow("a paste one past the bound") << 0 << max + 1 << false << false;
        QTest::newRow("a paste that fills what is left") << 10 << max - 10 << false << true;
        QTest::newRow("a paste past what is left") << 10 << max - 9 << false << false;
        QTest::newRow("a paste of 50 Mi characters") << 10 << 50 * 1024 * 1024 << false << false;
        QTest::newRow("a paste over the selected whole line") << max << max << true << true;
    }

    void shouldTakeALongLineAndRefuseTextPastIt()
    {
        QFETCH(int, already);
        QFETCH(int, pasted);
        QFETCH(bool, selectAll);
        QFETCH(bool, taken);
        auto window = openWindow();
        showTab(*window, 1);
        EntryLine *entry = window->Text6;
        entry->setFocus();
        const QString before(already, u'a');
        // Set directly instead of typed, since the fill can be over a million characters long.
        entry->setText(before);
        if (selectAll)
            entry->selectAll();
        QGuiApplication::clipboard()->setText(QString(pasted, u'b'));
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        if (taken) {
            // Text that was selected is replaced and does not count: with max present and
            // selected, a paste of max must leave max characters, not twice that.
            QCOMPARE(entry->text().size(), (selectAll ? 0 : already) + pasted);
            QCOMPARE(boxes.size(), 0);
        } else {
            // Refused whole, and said so: never cut short.
            const AnsweredBox notice = answerMessageBox(*window);
            QVERIFY(notice.shown);
            QCOMPARE(notice.text, u"The entry line holds at most 1,048,576 characters: the text was not taken."_s);
            QCOMPARE(notice.title, u"Kelvanto Chat"_s);
            QCOMPARE(entry->text(), before);
        }
        // Lets go of the test's text, up to 50 Mi characters, so that it does not stay on the
        // clipboard for the tests that follow.
        QGuiApplication::clipboard()->clear();
    }

    // The limit holds for single key presses too, and it depends on the present length, so
    // deleting one character makes room for one.
    void shouldRefuseATypedCharacterPastTheBound()
    {
        auto window = openWindow();
        showTab(*window, 1);
        window->Text6->setFocus();
        window->Text6->setText(QString(EntryLine::MaxLength, u'a'));
        QTest::keyClick(window->Text6, Qt::Key_B);
        QVERIFY(answerMessageBox(*window).shown);
        QCOMPARE(window->Text6->text(), QString(EntryLine::MaxLength, u'a'));
        // Once a character is gone, the next one typed is taken.
        QTest::keyClick(window->Text6, Qt::Key_Backspace);
        QTest::keyClick(window->Text6, Qt::Key_B);
        // The length is again exactly the limit, with the last "a" replaced by the "b" that was
        // refused before.
        QCOMPARE(window->Text6->text(), QString(EntryLine::MaxLength - 1, u'a') + u'b');
    }

    // Fills the send queue of a connection whose peer reads nothing until a line is refused, then
    // lets the peer read and counts what arrives.
    void shouldRefuseASendPastTheQueuesBound()
    {
        auto window = openWindow();
        StalledPeer peer;
        QVERIFY(linkWithStalledPeer(*window, peer));
        showTab(*window, 1);

        // Full lines, sent by Enter, to a peer that does not read.
        const QString body(EntryLine::MaxLength, u'q');
        // The name and its brackets take 7 bytes and CR LF takes 2. The body is plain ASCII, so a
        // character is a byte and a line is 1,048,576 + 9 = 1,048,585 bytes.
        const qint64 lineBytes = body.size() + 9; // "<Guest>" and CR LF
        QSignalSpy boxes(window.get(), &Form1::messageBoxShown);
        int sent = 0;
        // Ends at the first message box. The cap of 100 lines stops the loop if no refusal comes,
        // and the check for a shown notice then fails.
        for (; sent < 100 && boxes.isEmpty(); ++sent) {
            window->Text6->setText(body);
            QTest::keyClick(window->Text6, Qt::Key_Return);
        }
        // The loop still counts the line that raised the box, so without this step the byte totals
        // below would include one line that never went out.
        --sent; // the last one was refused
        const AnsweredBox notice = answerMessageBox(*window);
        QVERIFY(notice.shown);
        QCOMPARE(notice.text, u"Too much text is still waiting to go out: nothing was sent."_s);
        // Treated like not being connected: no local copy, the text kept.
        QCOMPARE(window->Text6->text(), body);
        // A refusal for lack of room leaves the link open, unlike a failed connection.
        QVERIFY(window->Winsock1->isConnected());
        // The bound: at least 16 MiB waits, and no more than it and what the
        // system's buffers hold.
        QVERIFY2(sent * lineBytes >= 16 * 1024 * 1024, qPrintable(QString::number(sent)));
        // The extra 16 MiB allows for bytes that have already left the window's queue and sit in
        // the kernel's buffers on both ends.
        QVERIFY2(sent * lineBytes <= SocketComponent::MaxQueuedBytes + 16 * 1024 * 1024,
                 qPrintable(QString::number(sent)));

        // The peer reads: every line that was taken, none of the refused one.
        QVERIFY(QTest::qWaitFor(
            [&] {
                peer.read();
                return peer.received.size() >= sent * lineBytes;
            },
            4 * kWait));
        // The wait above ends on "at least"; this compares exactly, so a partly sent refused line
        // would show as surplus bytes.
        QCOMPARE(peer.received.size(), sent * lineBytes);
    }

    // The window still believes it is connected when Return is pressed, so the send itself has to
    // find out that the link is gone. The result must match an ordinary send without a connection.
    void shouldSendNothingWhenThePeerHasResetUnseen()
    {
        auto window = openWindow();
        StalledPeer peer;
        QVERIFY(linkWithStalledPeer(*window, peer));
        // Looked up while the link is still up, because getpeername fails on a connection that has
        // been reset.
        const int windowSide = windowDescriptorFor(peer.localPort());
        QVERIFY(windowSide >= 0);
        // Typed before the reset, so that Return is the only input between the reset and the
        // refusal.
        typeLine(*window, u"keep me"_s);

        // The reset has reached the system, not yet the window's event loop.
        peer.reset();
        QVERIFY(waitForSystemToTakeReset(windowSide, kWait));
        QTest::keyClick(window->Text6, Qt::Key_Return);

        const AnsweredBox notice = answerMessageBox(*window);
        QVERIFY(notice.shown);
        QCOMPARE(notice.text, u"Not connected: nothing was sent."_s);
        QCOMPARE(window->Text6->text(), u"keep me"_s);
        QVERIFY(window->Text5->text().isEmpty());
        // Polling runs the event loop, which now delivers the close to the window.
        QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Closed, kWait);
        QVERIFY(window->Text5->text().isEmpty()); // and nothing told lost: nothing was sent
    }

    // Here some text was accepted before the reset, so unlike a plain refusal there is a loss to
    // report, even though the user closes the connection before the window has read the reset.
    void shouldTellWhatWasLostWhenClosedAfterAnUnseenReset()
    {
        auto window = openWindow();
        StalledPeer peer;
        QVERIFY(linkWithStalledPeer(*window, peer));
        const int windowSide = windowDescriptorFor(peer.localPort());
        QVERIFY(windowSide >= 0);
        // A line more than the peer's small window takes: the rest waits,
        // unacknowledged, in the window's system.
        typeLine(*window, QString(12000, u'q'));
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(window->Text6->text().isEmpty(), kWait);
        int unacknowledged = 0;
        // SIOCOUTQ gives the number of bytes in the kernel's send queue that the peer has not
        // acknowledged. It must be above 0 before the reset, or there would be no lost bytes to
        // tell about.
        QTRY_VERIFY_WITH_TIMEOUT(::ioctl(windowSide, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0, kWait);

        // The reset reaches the system; a send fails on it before the window
        // has read it, and the user closes at once.
        peer.reset();
        QVERIFY(waitForSystemToTakeReset(windowSide, kWait));
        typeLine(*window, u"after the reset"_s);
        QTest::keyClick(window->Text6, Qt::Key_Return);
        // Calls the button directly instead of sending it a mouse click, so the close follows the
        // failed send at once, while that send's notice is still unanswered.
        window->Command3->click();

        // What the peer never acknowledged is told, not dropped quietly: by
        // an event of its own, once the close has returned.
        const QString told = u" bytes of the text sent did not reach the peer."_s;
        // Only the end of the message is compared, since the byte count in front of it depends on
        // how much the peer acknowledged.
        QTRY_VERIFY2_WITH_TIMEOUT(window->Label7->toolTip().endsWith(told), qPrintable(window->Label7->toolTip()),
                                  kWait);
        QVERIFY(window->Text5->text().contains(told));
        QVERIFY(answerMessageBox(*window).shown); // the failed send's notice
    }

    // The rows cover keys that change the text and keys that leave it alone. The second column is
    // the entry line afterwards, which is also the body of the next line sent.
    void shouldSendNothingForOtherKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("entryAfter");

        QTest::newRow("letter") << int(Qt::Key_X) << u"hellox"_s;
        QTest::newRow("space") << int(Qt::Key_Space) << u"hello "_s;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << u"hell"_s;
        QTest::newRow("escape") << int(Qt::Key_Escape) << u"hello"_s;
        QTest::newRow("arrow") << int(Qt::Key_Left) << u"hello"_s;
        QTest::newRow("tab") << int(Qt::Key_Tab) << u"hello"_s;
    }

    void shouldSendNothingForOtherKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, entryAfter);
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkAndTakeGreeting(*window, Server, peer));
        typeLine(*window, u"hello"_s);

        QTest::keyClick(window->Text6, Qt::Key(key));
        QCOMPARE(window->Text6->text(), entryAfter);
        QVERIFY(window->Text5->text().isEmpty());

        // What goes out next is the line as the key left it, and nothing before it.
        window->Text6->setFocus();
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, "<Guest>" + entryAfter.toUtf8() + "\r\n", kWait);
    }

    // The two lists run in parallel: entry i of the second is the whole raw log after piece i, not
    // just what that piece added. The last column is the displayed form, with line ends unified.
    void shouldAppendArrivalsWhateverTheirPieces_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("logAfterEachPiece");
        QTest::addColumn<QString>("shown");

        QTest::newRow("two lines together")
            << QByteArrayList{"<a>1\r\n<b>2\r\n"} << QStringList{u"<a>1\r\n<b>2\r\n"_s} << u"<a>1\n<b>2\n"_s;
        QTest::newRow("two lines apart") << QByteArrayList{"<a>1\r\n", "<b>2\r\n"}
                                         << QStringList{u"<a>1\r\n"_s, u"<a>1\r\n<b>2\r\n"_s} << u"<a>1\n<b>2\n"_s;
        // The first piece must show at once, without waiting for a line end, and the second must
        // continue it on the same line.
        QTest::newRow("one line in two pieces") << QByteArrayList{"<Bob>hel", "lo\r\n"}
                                                << QStringList{u"<Bob>hel"_s, u"<Bob>hello\r\n"_s} << u"<Bob>hello\n"_s;
        // The raw log ends in a lone CR between the pieces. When the LF follows, the two must
        // count as one line end and display as one break, not two.
        QTest::newRow("cut between CR and LF")
            << QByteArrayList{"<Bob>hi\r", "\n<Bob>x\r\n"} << QStringList{u"<Bob>hi\r"_s, u"<Bob>hi\r\n<Bob>x\r\n"_s}
            << u"<Bob>hi\n<Bob>x\n"_s;
        // The first byte of é, C3, is no character by itself, so the log must hold it back and
        // show "caf" until A9 completes it, instead of showing a replacement mark.
        QTest::newRow("cut inside a character") << QByteArrayList{"<Bob>caf\xc3", "\xa9\r\n"}
                                                << QStringList{u"<Bob>caf"_s, u"<Bob>café\r\n"_s} << u"<Bob>café\n"_s;
        QTest::newRow("lines ended by LF alone")
            << QByteArrayList{"one\ntwo\n"} << QStringList{u"one\ntwo\n"_s} << u"one\ntwo\n"_s;
        // Tags and entities must appear letter by letter, so arriving text may not be interpreted
        // as rich text.
        QTest::newRow("markup shows as its characters")
            << QByteArrayList{"<b>bold</b> &amp; <i>x</i><br><script>y</script>\r\n"}
            << QStringList{u"<b>bold</b> &amp; <i>x</i><br><script>y</script>\r\n"_s}
            << u"<b>bold</b> &amp; <i>x</i><br><script>y</script>\n"_s;
    }

    void shouldAppendArrivalsWhateverTheirPieces()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, logAfterEachPiece);
        QFETCH(QString, shown);
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkAndTakeGreeting(*window, Server, peer));
        showTab(*window, 1);

        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // The next piece goes out only after the log shows this one. Sent back to back, TCP
            // could join the pieces and the cut under test would be lost.
            peer.send(pieces.at(i));
            QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text(), logAfterEachPiece.at(i), kWait);
            QVERIFY(caretAtEnd(*window));
        }
        QCOMPARE(shownLog(*window), shown);
    }

    // The log is one running text in order of events, with no buffering by line. A local copy made
    // after "<Bob>hel" goes right behind it, and the rest of the peer's line follows after the
    // copy's CR LF.
    void shouldPutLocalCopyBetweenPiecesOfPeerLine()
    {
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkAndTakeGreeting(*window, Server, peer));
        peer.send("<Bob>hel");
        QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text(), u"<Bob>hel"_s, kWait);

        typeLine(*window, u"hi"_s);
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QCOMPARE(window->Text5->text(), u"<Bob>hel<Guest>hi\r\n"_s);
        QVERIFY(caretAtEnd(*window));

        peer.send("lo\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text(), u"<Bob>hel<Guest>hi\r\nlo\r\n"_s, kWait);
        QVERIFY(caretAtEnd(*window));
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("<Guest>hi\r\n"), kWait);
    }

    // Arrivals must be recorded while the log is hidden, must not switch tabs, and must be fully
    // there with the caret at the end when the tab is shown again.
    void shouldAppendWhileConnectionSetupTabIsShown()
    {
        auto server = openWindow();
        auto client = openWindow();
        QVERIFY(linkThroughControls(*server, *client, freeTcpPort()));
        showTab(*server, 0);
        QVERIFY(!server->Frame4->isVisible());

        typeLine(*client, u"while you were away"_s);
        QTest::keyClick(client->Text6, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>while you were away\r\n"_s, kWait);
        QCOMPARE(server->SSTab1->currentIndex(), 0);

        showTab(*server, 1);
        QVERIFY(server->Text5->isVisible());
        QCOMPARE(shownLog(*server), u"USER<Guest>while you were away\n"_s);
        QVERIFY(caretAtEnd(*server));
    }

    // Neither closing nor linking again clears a log. The second greeting is added straight after
    // the earlier text, so the server's log holds "USER" twice.
    void shouldKeepOldTextAcrossConnections()
    {
        auto server = openWindow();
        auto client = openWindow();
        const quint16 port = freeTcpPort();
        QVERIFY(linkThroughControls(*server, *client, port));
        typeLine(*client, u"first"_s);
        QTest::keyClick(client->Text6, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>first\r\n"_s, kWait);

        showTab(*client, 0);
        click(client->Command3);
        // The server has to notice the close before it is asked to listen on the same port again.
        QTRY_COMPARE_WITH_TIMEOUT(server->Label7->text(), Status::Closed, kWait);
        QVERIFY(linkThroughControls(*server, *client, port));
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>first\r\nUSER"_s, kWait);
        QVERIFY(caretAtEnd(*server));

        typeLine(*client, u"second"_s);
        QTest::keyClick(client->Text6, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(server->Text5->text(), u"USER<Guest>first\r\nUSER<Guest>second\r\n"_s, kWait);
        QCOMPARE(shownLog(*server), u"USER<Guest>first\nUSER<Guest>second\n"_s);
        // The client's log holds just its own copies, since the server sent no line and its
        // greeting goes one way.
        QCOMPARE(client->Text5->text(), u"<Guest>first\r\n<Guest>second\r\n"_s);
    }

    // Scrolls the log back to the top twice, and checks that an arrival and then a local copy each
    // bring the newest text into view.
    void shouldBringCaretBackToTheEnd()
    {
        auto window = openWindow();
        RawPeer peer;
        QVERIFY(linkAndTakeGreeting(*window, Server, peer));
        showTab(*window, 1);
        QByteArray many;
        // Enough lines to be taller than the view, so that the scroll bar has a range and its top
        // and bottom differ.
        for (int i = 0; i < 200; ++i)
            many += "<Bob>line " + QByteArray::number(i) + "\r\n";
        peer.send(many);
        // All the text is ASCII, so its length in characters equals the number of bytes sent.
        QTRY_COMPARE_WITH_TIMEOUT(window->Text5->text().size(), qsizetype(many.size()), kWait);
        QScrollBar *scroll = window->Text5->verticalScrollBar();
        // The bar takes its new length with the next frame drawn.
        QTRY_VERIFY_WITH_TIMEOUT(scroll->maximum() > 0, kWait);

        // The user reads back to the top; the next arrival, and the next
        // local copy, bring the caret and the view back to the newest text.
        window->Text5->setFocus();
        QTest::keyClick(window->Text5, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(!caretAtEnd(*window));
        // Shows that the view really moved. Without this, the later check for the maximum could
        // pass with nothing having scrolled.
        QCOMPARE(scroll->value(), scroll->minimum());
        peer.send("<Bob>newest\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(window->Text5->text().endsWith(u"<Bob>newest\r\n"_s), kWait);
        QVERIFY(caretAtEnd(*window));
        QCOMPARE(scroll->value(), scroll->maximum());

        QTest::keyClick(window->Text5, Qt::Key_Home, Qt::ControlModifier);
        typeLine(*window, u"mine"_s);
        QTest::keyClick(window->Text6, Qt::Key_Return);
        QVERIFY(window->Text5->text().endsWith(u"<Guest>mine\r\n"_s));
        QVERIFY(caretAtEnd(*window));
        QCOMPARE(scroll->value(), scroll->maximum());
    }

    // Crosses six situations with three ways, which gives 18 rows. The three ways stand for the
    // key, the picture and the emoticon menu.
    void shouldSendNothingWithoutOpenConnection_data()
    {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<Way>("way");

        const struct
        {
            Situation situation;
            const char *name;
        } situations[] = {{NothingDone, "nothing done"}, {Listening, "listening"},
                          {Connecting, "connecting"},    {Refused, "connection refused"},
                          {PeerClosed, "peer closed"},   {UserClosed, "closed by the user"}};
        const struct
        {
            Way way;
            const char *name;
        } ways[] = {{EnterKey, "Enter"}, {SendPicture, "send picture"}, {Yelling, "Yelling"}};
        for (const auto &s : situations)
            for (const auto &w : ways)
                QTest::addRow("%s, %s", s.name, w.name) << s.situation << w.way;
    }

    // Whatever the reason for having no open link, a send must show the notice, add nothing to the
    // log and keep the typed text, even for an emoticon, which would otherwise drop it.
    void shouldSendNothingWithoutOpenConnection()
    {
        QFETCH(Situation, situation);
        QFETCH(Way, way);
        auto window = openWindow();
        RawPeer peer;
        switch (situation) {
        case NothingDone: break;
        case Listening: listenThroughControls(*window, QString::number(freeTcpPort())); break;
        case Connecting: connectThroughControls(*window, u"127.0.0.1"_s, QString::number(peer.listen())); break;
        case Refused:
            // Nothing is expected to listen on this free port, so the attempt fails; the tool tip
            // being filled marks the moment the window knows.
            connectThroughControls(*window, u"127.0.0.1"_s, QString::number(freeTcpPort()));
            QTRY_VERIFY_WITH_TIMEOUT(!window->Label7->toolTip().isEmpty(), kWait);
            break;
        case PeerClosed:
            QVERIFY(linkAndTakeGreeting(*window, Client, peer));
            // Leaves text in the log before the close, so the later comparison also proves that a
            // refused send keeps what was there.
            peer.send("bye\r\n");
            peer.socket->disconnectFromHost();
            QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Closed, kWait);
            break;
        case UserClosed:
            QVERIFY(linkAndTakeGreeting(*window, Client, peer));
            click(window->Command3);
            break;
        }
        // Confirms that the connection has not opened in the meantime, as the send would then be a
        // normal one.
        if (situation == Connecting)
            QCOMPARE(window->Label7->text(), Status::Connecting);
        // Taken after the setup, because the log need not be empty at this point.
        const QString log = window->Text5->text();

        typeLine(*window, u"keep me"_s);
        QVERIFY(send(*window, way));
        const AnsweredBox notice = answerMessageBox(*window);
        QVERIFY(notice.shown);
        QCOMPARE(notice.text, u"Not connected: nothing was sent."_s);
        QCOMPARE(notice.title, u"Kelvanto Chat"_s);
        QCOMPARE(window->Text5->text(), log);
        QCOMPARE(window->Text6->text(), u"keep me"_s);

        if (situation == Connecting) {
            // Once connected, the kept line is the first thing after the greeting.
            QVERIFY(peer.waitForClient(kWait));
            QTRY_COMPARE_WITH_TIMEOUT(window->Label7->text(), Status::Connected, kWait);
            QVERIFY(send(*window, EnterKey));
            QTRY_COMPARE_WITH_TIMEOUT(peer.received, QByteArray("USER<Guest>keep me\r\n"), kWait);
        } else if (peer.socket) {
            // The peer has a socket here only if a link was made and then closed. When the user
            // closed it, waiting for the disconnect makes sure that any bytes sent earlier have
            // arrived before the record is checked for being empty.
            QTRY_VERIFY_WITH_TIMEOUT(peer.disconnected || situation == PeerClosed, kWait);
            QVERIFY(peer.received.isEmpty());
        }
    }
};

// Supplies the main function, with the application object that widgets need, and runs the private
// slots as tests. The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(ChatExchangeTest)
#include "tst_chatexchange.moc"
