#pragma once

// Helpers shared by the tests: free ports, clicks on the window's controls,
// answering its message boxes, and two windows linked to each other.

#include <QHostAddress>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <limits>
#include <memory>

#include "app/Form1.h"

class ChatLog;
class ClosingConnections;

namespace ChatTesting {

// The status line's texts, as the user reads them.
namespace Status {
inline const QString Listening = QStringLiteral("Listening for a connection on port ");
inline const QString Connecting = QStringLiteral("Connecting");
inline const QString Connected = QStringLiteral("Connected");
inline const QString Closed = QStringLiteral("Connection Closed");
// The status line's tool tip while a connection is open, in both roles.
inline const QString ConnectedWith = QStringLiteral("Connected with ");
inline QString connectedWith(const QString &address, quint16 port)
{
    return ConnectedWith + address + QStringLiteral(" port ") + QString::number(port);
}
} // namespace Status

// Why a test fails when OpenBSD netcat, the peer of many, does not start.
inline constexpr char NetcatDidNotStart[] =
    "OpenBSD netcat (nc) did not start: make deps installs it (Debian package netcat-openbsd)";

// A TCP port on which nothing listens right now.
quint16 freeTcpPort();

// Whether this machine has the IPv6 loopback address ::1.
bool hasIPv6Loopback();

// An address that is none of this machine's (one set aside for examples);
// a null address in the unlikely case that all of those are its own.
QHostAddress addressNotOnThisMachine();

// A window as the program opens it: shown, with its start-up done. Given a
// holder, what the window closes goes on delivering after it, as in the program.
std::unique_ptr<Form1> openWindow(ClosingConnections *closing = nullptr);

// A left click in the middle of a widget, as the user makes it.
void click(QWidget *widget);

// Replaces a box's text as the user types it.
void typeInto(QWidget *box, const QString &text);

// Waits for the window's next message box; nullptr if none showed up.
QMessageBox *waitForMessageBox(Form1 &window, int timeoutMs = 10000);

// Answers the window's next message box with OK and gives its text and title.
struct AnsweredBox
{
    bool shown = false;
    QString text;
    QString title;
    bool systemModal = false;
};
AnsweredBox answerMessageBox(Form1 &window, int timeoutMs = 10000);

// Two windows of the program in this process: one listens through its Listen
// button, the other connects to it through its Connect button.
struct LinkedWindows
{
    std::unique_ptr<Form1> server = openWindow();
    std::unique_ptr<Form1> client = openWindow();
    quint16 port = 0;

    // Links the two and waits until the server holds the client's connection
    // and the client shows "Connected". Returns false when that fails.
    bool link();
};

// Brings a tab of the window's tab strip to the front with a click on it.
void showTab(Form1 &window, int index);

// Sends a typed line by Enter, as the user does on the Chat tab.
void sendLine(Form1 &window, const QString &text);

// Whether resident memory tells what the program itself holds: under
// AddressSanitizer freed memory is held back in quarantine, so it does not.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MemoryIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool MemoryIsMeasurable = false;
#else
inline constexpr bool MemoryIsMeasurable = true;
#endif
#else
inline constexpr bool MemoryIsMeasurable = true;
#endif

// A figure of /proc/self/status in kB, such as VmRSS or VmHWM (the peak
// resident size); -1 when it cannot be read.
qint64 statusKb(const char *field);

// What the user does to listen: Server role, the listen port typed, Listen.
void listenThroughControls(Form1 &window, const QString &portText);

// What the user does to connect: Client role, address and port typed, Connect.
void connectThroughControls(Form1 &window, const QString &address, const QString &portText);

// Links server and client as their users do, over 127.0.0.1 on port, and
// waits until the server holds the connection and the client shows
// "Connected". Returns false when that fails.
bool linkThroughControls(Form1 &server, Form1 &client, quint16 port);

// Opens the emoticon menu with a click on its picture and picks entry with
// the keyboard, as the user does. False if the menu did not behave so.
bool chooseEmoticon(Form1 &window, QAction *entry);

// The lines the chat log shows, the oldest first, and the longest of them.
QStringList shownLines(const ChatLog &log);
int longestShownLine(const ChatLog &log);

// A tool tip as the user reads it: markup turned back into its characters.
QString shownToolTip(const QWidget *widget);

// A peer of the test's own on 127.0.0.1 that keeps every byte it receives:
// a server that takes one client, or a client.
struct RawPeer
{
    QTcpServer server;
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
    bool disconnected = false; // the connection has ended, from either side

    // Listens on a free port of 127.0.0.1; gives the port, 0 on failure.
    quint16 listen();
    // Waits for a client and takes its connection.
    bool waitForClient(int timeoutMs = 20000);
    // Connects to port of address; false as soon as the connection is refused.
    bool connectTo(quint16 port, int timeoutMs = 20000,
                   const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    // Writes bytes and hands them to the system at once.
    void send(const QByteArray &bytes);
    // Drops the connection with a reset instead of a close.
    void reset();

private:
    void adopt(QTcpSocket *connection);
};

// A peer on a plain descriptor that reads only when told to. With a small
// receive buffer and no reads it stands in for a suspended program: its host
// still answers, its window stays shut.
class StalledPeer
{
public:
    QByteArray received;
    bool ended = false; // the stream ended; error is set when by a reset
    int error = 0;

    ~StalledPeer();
    // Connects to port on 127.0.0.1, at once.
    bool connectTo(quint16 port);
    // Reads what has come, at most limit bytes.
    void read(qint64 limit = std::numeric_limits<qint64>::max());
    // Reads everything until the stream ends.
    bool readToTheEnd(int timeoutMs = 30000);
    // Bytes that this side's system holds and the peer has not read.
    qint64 waiting() const;
    quint16 localPort() const;
    void send(const QByteArray &bytes);
    void halfClose();
    // Drops the connection with a reset instead of a close.
    void reset();

private:
    int m_fd = -1;
};

// Drops a connection with a reset (RST) instead of a close (FIN).
void resetConnection(QTcpSocket &socket);

// Which end of the connection the window under test is.
enum Side { Server, Client };

// Links window with a peer of the test's own, the window on the given side,
// through the window's controls; waits until the window is connected (and,
// as client, shows "Connected").
bool linkWithRawPeer(Form1 &window, Side side, RawPeer &peer, int timeoutMs = 60000);

// Links a listening window with a peer that does not read, and waits until
// the window holds the connection.
bool linkWithStalledPeer(Form1 &window, StalledPeer &peer, int timeoutMs = 60000);

} // namespace ChatTesting

Q_DECLARE_METATYPE(ChatTesting::Side)
