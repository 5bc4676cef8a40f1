/*
 * Drives chat windows through simulated clicks and keys on their controls, and supplies the peers
 * that sit at the other end of a connection. Linking has a fixed order: one end listens, the other
 * connects, then the helper waits until the window reports the link. Those waits run the Qt event
 * loop, so windows and socket-based peers in the test's own thread make progress meanwhile.
 * RawPeer gathers bytes through signals during such waits; StalledPeer works on a bare descriptor
 * and takes bytes only when its read functions are called.
 */
#include "support/ChatTesting.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTcpServer>
#include <QTextDocument>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/controls/ChatLog.h"
#include "app/controls/EntryLine.h"
#include "app/controls/PictureBox.h"
#include "app/controls/TabStrip.h"
#include "net/SocketComponent.h"

namespace ChatTesting {

// Listening on port 0 makes the system pick a free port. The probe stops listening on return, so
// the port is free but not reserved: use it soon. Gives 0 when listening fails.
quint16 freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

// Tries to listen on the address, which succeeds only if the system has it.
bool hasIPv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

QHostAddress addressNotOnThisMachine()
{
    const auto own = QNetworkInterface::allAddresses();
    for (const char *example : {"198.51.100.1", "203.0.113.1", "192.0.2.1"}) {
        const QHostAddress address(QString::fromLatin1(example));
        if (!own.contains(address))
            return address;
    }
    return QHostAddress();
}

std::unique_ptr<Form1> openWindow(ClosingConnections *closing)
{
    auto window = std::make_unique<Form1>(closing);
    window->show();
    // A window that is not exposed in time only causes a warning; the caller gets it all the same.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window was not exposed");
    return window;
}

void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

void typeInto(QWidget *box, const QString &text)
{
    box->setFocus();
    // Selecting all and deleting first means the text replaces what the box held; an empty text
    // just clears it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else // a character with no key of its own, as an input method gives it
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QMessageBox *waitForMessageBox(Form1 &window, int timeoutMs)
{
    // The box may already be up before the wait starts, and its signal would then have been
    // missed, so look for an existing one first.
    QMessageBox *box = window.findChild<QMessageBox *>();
    if (!box) {
        qRegisterMetaType<QMessageBox *>(); // for the spy to record it
        QSignalSpy shown(&window, &Form1::messageBoxShown);
        if (!shown.wait(timeoutMs))
            return nullptr;
        box = shown.first().first().value<QMessageBox *>();
    }
    return box;
}

AnsweredBox answerMessageBox(Form1 &window, int timeoutMs)
{
    AnsweredBox answer;
    // The guarded pointer turns null when the box is deleted, which the wait below relies on.
    // Text, title and flags have to be read before the click on OK.
    QPointer<QMessageBox> box = waitForMessageBox(window, timeoutMs);
    if (!box)
        return answer;
    answer.shown = true;
    answer.text = box->text();
    answer.title = box->windowTitle();
    answer.systemModal = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    // Waits for deletion, not just hiding: a box that still existed would be found again by the
    // next waitForMessageBox.
    if (!QTest::qWaitFor([&] { return box.isNull(); }, timeoutMs)) // closed and gone
        qWarning("the message box did not close");
    return answer;
}

bool LinkedWindows::link()
{
    port = freeTcpPort();
    return port != 0 && linkThroughControls(*server, *client, port);
}

void showTab(Form1 &window, int index)
{
    QTabBar *tabs = window.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

void sendLine(Form1 &window, const QString &text)
{
    showTab(window, 1);
    typeInto(window.Text6, text);
    QTest::keyClick(window.Text6, Qt::Key_Return);
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For field "VmRSS" and the line "VmRSS:   5120 kB", the name and colon (5 + 1 characters)
        // are cut, the blanks trimmed, and the part before the next space gives 5120. Give the
        // full name without colon, as the first line with that prefix wins.
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void listenThroughControls(Form1 &window, const QString &portText)
{
    showTab(window, 0);
    click(window.Option2);
    typeInto(window.Text2, portText);
    click(window.Command1);
}

void connectThroughControls(Form1 &window, const QString &address, const QString &portText)
{
    showTab(window, 0);
    click(window.Option1);
    typeInto(window.Text4, address);
    typeInto(window.Text1, portText);
    click(window.Command2);
}

bool linkThroughControls(Form1 &server, Form1 &client, quint16 port)
{
    const QString portText = QString::number(port);
    listenThroughControls(server, portText);
    // Checked without waiting: listening has to be in effect once the click on the button returns,
    // and there is no point in connecting otherwise.
    if (!server.Winsock1->isListening())
        return false;
    connectThroughControls(client, QStringLiteral("127.0.0.1"), portText);
    return QTest::qWaitFor([&] { return client.Label7->text() == Status::Connected; }, 20000)
           && QTest::qWaitFor([&] { return server.Winsock1->isConnected(); }, 20000);
}

bool chooseEmoticon(Form1 &window, QAction *entry)
{
    click(window.Image4);
    if (!QTest::qWaitFor([&] { return window.mnuList->isVisible(); }, 20000))
        return false;
    // Steps down until entry is the active one, at most 12 times, so an entry further down or
    // missing from the menu ends in false instead of an endless loop.
    for (int step = 0; step < 12 && window.mnuList->activeAction() != entry; ++step)
        QTest::keyClick(window.mnuList, Qt::Key_Down);
    if (window.mnuList->activeAction() != entry)
        return false;
    QTest::keyClick(window.mnuList, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !window.mnuList->isVisible(); }, 20000);
}

QStringList shownLines(const ChatLog &log)
{
    QStringList lines;
    for (qsizetype i = 0; i < log.lineCount(); ++i)
        lines << log.shownLine(i);
    return lines;
}

// Length counts UTF-16 code units; an empty log gives 0.
int longestShownLine(const ChatLog &log)
{
    int longest = 0;
    for (qsizetype i = 0; i < log.lineCount(); ++i)
        longest = std::max(longest, int(log.shownLine(i).size()));
    return longest;
}

QString shownToolTip(const QWidget *widget)
{
    const QString tip = widget->toolTip();
    // Plain tips are returned untouched, since reading them as HTML could change their blanks and
    // line breaks.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

quint16 RawPeer::listen()
{
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool RawPeer::waitForClient(int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, timeoutMs))
        return false;
    adopt(server.nextPendingConnection());
    return true;
}

bool RawPeer::connectTo(quint16 port, int timeoutMs, const QHostAddress &address)
{
    // The handlers are attached before connecting, so neither early bytes nor an early end is
    // missed.
    adopt(new QTcpSocket);
    socket->connectToHost(address, port);
    (void)QTest::qWaitFor(
        [&] { // the state tells which way it ended
            // A refused connection goes back to the unconnected state, which ends the wait early;
            // after a timeout the state is neither of the two and the result is false.
            const auto state = socket->state();
            return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    return socket->state() == QAbstractSocket::ConnectedState;
}

void RawPeer::send(const QByteArray &bytes)
{
    socket->write(bytes);
    socket->flush();
}

void RawPeer::reset() { resetConnection(*socket); }

void resetConnection(QTcpSocket &socket)
{
    // Lingering switched on with a time of zero makes the system discard unsent data and send a
    // reset when the descriptor closes. It must be set before abort(), which does the closing.
    const linger abortive{1, 0};
    setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    socket.abort();
}

void RawPeer::adopt(QTcpSocket *connection)
{
    // A connection from QTcpServer is the server's child; without this both the server and the
    // unique_ptr would delete it.
    connection->setParent(nullptr);
    socket.reset(connection);
    QObject::connect(connection, &QIODevice::readyRead, connection,
                     [this, connection] { received += connection->readAll(); });
    QObject::connect(connection, &QAbstractSocket::disconnected, connection, [this] { disconnected = true; });
    // Bytes that arrived before the handler was connected may not be announced again, so they are
    // fetched here. A new client socket is not open yet and must not be read.
    if (connection->isOpen())
        received += connection->readAll();
}

bool linkWithRawPeer(Form1 &window, Side side, RawPeer &peer, int timeoutMs)
{
    if (side == Server) {
        const quint16 port = freeTcpPort();
        listenThroughControls(window, QString::number(port));
        return peer.connectTo(port, timeoutMs)
               && QTest::qWaitFor([&] { return window.Winsock1->isConnected(); }, timeoutMs);
    }
    // The peer listens while the arguments are evaluated, so its port is open before the window's
    // Connect button is clicked.
    connectThroughControls(window, QStringLiteral("127.0.0.1"), QString::number(peer.listen()));
    return peer.waitForClient(timeoutMs)
           && QTest::qWaitFor([&] { return window.Label7->text() == Status::Connected; }, timeoutMs);
}

StalledPeer::~StalledPeer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StalledPeer::connectTo(quint16 port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connecting, because the receive window is negotiated during the handshake; a
    // small buffer lets the sender run into a shut window after little data.
    const int small = 4096;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This call blocks, yet a listener in the same thread is no problem: the system completes the
    // handshake without the listener's event loop.
    return ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

void StalledPeer::read(qint64 limit)
{
    char buffer[65536];
    // Stopping at a limit of 0 matters: a receive of zero bytes returns 0, which would be taken
    // for the peer's close.
    while (!ended && limit > 0) {
        // The descriptor is a blocking one, so the flag is what keeps an empty buffer from halting
        // the test. With a limit of 100000, the first call asks for 65536 bytes and, if it gets
        // them all, the next for 34464.
        const ssize_t got = ::recv(m_fd, buffer, size_t(std::min<qint64>(limit, sizeof buffer)), MSG_DONTWAIT);
        if (got > 0) {
            received.append(buffer, got);
            limit -= got;
            continue;
        }
        // 0 means an orderly close and leaves error at 0; a code such as ECONNRESET is kept in
        // error. Finding nothing to read right now is not an end.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            ended = true;
            error = got == 0 ? 0 : errno;
        }
        return;
    }
}

bool StalledPeer::readToTheEnd(int timeoutMs)
{
    // Reading is repeated between rounds of the event loop, so a window in this process can keep
    // refilling the buffer. A reset also gives true; error tells the two apart.
    return QTest::qWaitFor(
        [&] {
            read();
            return ended;
        },
        timeoutMs);
}

qint64 StalledPeer::waiting() const
{
    int bytes = 0;
    ::ioctl(m_fd, FIONREAD, &bytes);
    return bytes;
}

// The port was chosen by the system during connectTo, which binds none itself.
quint16 StalledPeer::localPort() const
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size);
    return ntohs(address.sin_port);
}

// Without MSG_NOSIGNAL, sending on a connection already closed by the other end could raise
// SIGPIPE and end the test process.
void StalledPeer::send(const QByteArray &bytes) { ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }

// Ends only the sending direction: the descriptor stays open and read() still works.
void StalledPeer::halfClose() { ::shutdown(m_fd, SHUT_WR); }

void StalledPeer::reset()
{
    const linger hard{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(m_fd);
    // Keeps the destructor from closing the same number again, which the system may have given to
    // another descriptor by then.
    m_fd = -1;
}

bool linkWithStalledPeer(Form1 &window, StalledPeer &peer, int timeoutMs)
{
    const quint16 port = freeTcpPort();
    listenThroughControls(window, QString::number(port));
    return peer.connectTo(port) && QTest::qWaitFor([&] { return window.Winsock1->isConnected(); }, timeoutMs);
}

} // namespace ChatTesting
