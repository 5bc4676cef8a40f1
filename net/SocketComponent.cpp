/*
 * Runs one TCP endpoint through listening, connecting, carrying text and closing. Qt's sockets
 * only set a connection up; takeOver then duplicates the descriptor into a Request, and
 * adoptConnection wraps it in a StreamConnection. Incoming bytes are announced by dataArrival and
 * decoded when GetData asks for them. releaseConnection is the one way out of a connection: it
 * saves text not yet taken in m_leftover and hands a connection that is still open to the
 * ClosingConnections holder. It has to run before a new connection is adopted, since
 * adoptConnection overwrites m_connection.
 */
#include "net/SocketComponent.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/ClosingConnections.h"
#include "net/StreamConnection.h"

namespace {

// Shared by every component and read when a connection is adopted, so a change leaves connections
// already open as they are.
SocketComponent::KeepAlive g_keepAlive;
int g_closeStallMs = SocketComponent::DefaultCloseStallMs;

void applyKeepAlive(int fd)
{
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // Sends small writes at once instead of holding them back until earlier data is acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const SocketComponent::KeepAlive &k = g_keepAlive;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &k.idleSeconds, sizeof k.idleSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &k.intervalSeconds, sizeof k.intervalSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &k.probes, sizeof k.probes);
    // No TCP_USER_TIMEOUT: it would also cut a peer whose host answers every
    // window probe but whose program does not read (a suspended process).
}

StreamConnection::Limits connectionLimits()
{
    StreamConnection::Limits limits{};
    limits.readBufferSize = SocketComponent::ReadBufferSize;
    limits.maxQueuedBytes = SocketComponent::MaxQueuedBytes;
    const SocketComponent::KeepAlive &k = g_keepAlive;
    // Seconds to milliseconds: the defaults give 1000 * (60 + 10 * 6) = 120000, two minutes, the
    // same span that keep-alive needs to give up on a silent host.
    limits.deadHostMs = 1000 * (k.idleSeconds + k.intervalSeconds * k.probes);
    limits.stallMs = g_closeStallMs;
    return limits;
}

} // namespace

SocketComponent::SocketComponent(ClosingConnections *closing, QObject *parent)
    : QObject(parent),
      m_closing(closing ? closing : new ClosingConnections(this))
{ }

// The connection is closed as by Close: what was sent is still delivered,
// for as long as its holder lives.
SocketComponent::~SocketComponent() { Close(); }

QString SocketComponent::LocalIP()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

quint16 SocketComponent::portFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    int port = 0;
    for (QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return 0;
        port = port * 10 + (c.unicode() - u'0');
        // Checked after each digit, so port is at most 65535 before the next step and 65535 * 10 +
        // 9 still fits an int. "65536" fails at its last digit, while "00080" passes as 80.
        if (port > 65535) // leading zeros may make the text as long as it likes
            return 0;
    }
    return port >= 1 ? quint16(port) : 0;
}

void SocketComponent::setKeepAlive(const KeepAlive &timings) { g_keepAlive = timings; }

SocketComponent::KeepAlive SocketComponent::keepAlive() { return g_keepAlive; }

void SocketComponent::setCloseStallMs(int milliseconds) { g_closeStallMs = milliseconds; }

void SocketComponent::Close()
{
    stopListening();
    releaseConnection();
}

bool SocketComponent::Listen()
{
    m_errorString.clear();
    if (m_localPort < 1 || m_localPort > 65535) {
        m_errorString = tr("%1 is not a port number from 1 to 65535").arg(m_localPort);
        return false;
    }
    // Comes after the port check, so a bad port leaves the present servers listening.
    stopListening();
    const bool everyAddress = m_listenAddresses.isEmpty();
    // Any covers IPv4 and IPv6 with a single server; given addresses get one server each.
    const QList<QHostAddress> addresses = everyAddress ? QList{QHostAddress(QHostAddress::Any)} : m_listenAddresses;
    for (const QHostAddress &address : addresses) {
        auto *server = new QTcpServer(this);
        // Listed before it tries to listen, so that on a failure stopListening also disposes of
        // this server along with those that already listen.
        m_servers.append(server);
        if (!server->listen(address, quint16(m_localPort))) {
            m_errorString =
                everyAddress ? server->errorString() : tr("%1 (%2)").arg(server->errorString(), address.toString());
            stopListening();
            return false;
        }
        connect(server, &QTcpServer::newConnection, this, [this, server] { onNewConnection(server); });
    }
    return true;
}

bool SocketComponent::Connect(const QString &host, const QString &portText)
{
    m_errorString.clear();
    // Comes before the port check: even a refused port costs the present connection. Servers that
    // listen are not touched; only Close and Listen stop them.
    releaseConnection();
    const quint16 port = portFromText(portText);
    if (port == 0) {
        m_errorString = tr("%1 is not a port number from 1 to 65535").arg(portText);
        emit connectFailed(m_errorString);
        return false;
    }
    auto *socket = new QTcpSocket(this);
    // Set before connecting starts, as onConnected and onConnectFailed do nothing without it.
    m_connecting = socket;
    connect(socket, &QAbstractSocket::connected, this, &SocketComponent::onConnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, &SocketComponent::onConnectFailed);
    socket->connectToHost(host, port);
    return true;
}

bool SocketComponent::Accept(int requestId)
{
    if (!m_requests.contains(requestId))
        return false;
    // Taken out of the table before anything else, which tells onNewConnection that the request
    // was accepted and that its descriptor is no longer its to close.
    const Request taken = m_requests.take(requestId);
    releaseConnection();
    adoptConnection(taken);
    return true;
}

bool SocketComponent::SendData(const QString &text) { return isConnected() && m_connection->write(text.toUtf8()); }

void SocketComponent::GetData(QString &text)
{
    text.clear();
    m_gaveStreamStart = false;
    if (!m_leftover.isEmpty()) {
        // The end of a connection closed here comes first; the next
        // connection's text is told by an arrival of its own.
        text = std::exchange(m_leftover, QString());
        if (m_connection && m_connection->hasArrived())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Asked again because the connection may have been closed, or its bytes taken,
                    // before this queued call runs.
                    if (m_connection && m_connection->hasArrived())
                        emit dataArrival(0);
                },
                Qt::QueuedConnection);
        return;
    }
    if (!m_connection)
        return;
    text = m_decoder.decode(m_connection->takeArrived());
    if (m_connection->readFinished())
        text += m_decoder.flush();
    // Waits for the first text that is not empty, so a read that yields nothing does not use up
    // the mark of a new stream.
    if (!text.isEmpty() && m_streamStartPending) {
        m_streamStartPending = false;
        m_gaveStreamStart = true;
    }
}

bool SocketComponent::isConnected() const { return m_connection && m_connection->canSend(); }

bool SocketComponent::isListening() const { return !m_servers.isEmpty(); }

qint64 SocketComponent::undeliveredBytes() const
{
    return m_connection && m_connection->hasEnded() ? m_connection->outstanding() : 0;
}

qint64 SocketComponent::bytesStillGoingOut() const { return m_closing->bytesStillGoingOut(); }

// Moves a connected socket out of Qt's hands. The address, port and descriptor have to be read
// before abort, which closes Qt's descriptor; the duplicate keeps the connection itself open. The
// caller then owns that descriptor, which is -1 if duplicating failed.
SocketComponent::Request SocketComponent::takeOver(QTcpSocket *socket)
{
    Request request;
    QHostAddress address = socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) // a client on IPv4 reaches a server listening on both as ::ffff:a.b.c.d
        address = QHostAddress(v4);
    request.address = address.toString();
    request.port = socket->peerPort();
    // The connection's descriptor stays open for this component when Qt's
    // socket lets go of its own copy.
    request.descriptor = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    // Cuts the signals first, so that abort is not reported to the handlers. The socket is deleted
    // later because onConnected gets here from the socket's own signal.
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    return request;
}

void SocketComponent::adoptConnection(const Request &request)
{
    // A fresh decoder keeps bytes left from an earlier stream from mixing with this one.
    m_decoder = StreamDecoder();
    m_peerAddress = request.address;
    m_peerPort = request.port;
    if (request.descriptor < 0)
        return;
    applyKeepAlive(request.descriptor);
    // From here the StreamConnection owns the descriptor and closes it when it lets go.
    m_connection = new StreamConnection(request.descriptor, connectionLimits(), this);
    m_streamStartPending = true;
    connect(m_connection, &StreamConnection::readyRead, this,
            [this] { emit dataArrival(m_connection->arrivedBytes()); });
    connect(m_connection, &StreamConnection::ended, this, &SocketComponent::onConnectionEnded);
}

void SocketComponent::releaseConnection()
{
    if (QTcpSocket *socket = std::exchange(m_connecting, nullptr)) {
        // Without this the abort of an attempt given up here could still reach the handlers of
        // this component.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_peerAddress.clear();
    m_peerPort = 0;
    StreamConnection *connection = std::exchange(m_connection, nullptr);
    if (!connection) {
        m_decoder = StreamDecoder();
        return;
    }
    // What arrived and was not taken yet is still shown, whole.
    const QString rest = m_decoder.decode(connection->takeArrived()) + m_decoder.flush();
    m_decoder = StreamDecoder();
    if (!rest.isEmpty()) {
        // Appended, as several connections may be closed before GetData is called.
        m_leftover += rest;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // GetData may have taken the text in the meantime; then there is nothing to
                // announce.
                if (!m_leftover.isEmpty())
                    emit dataArrival(m_leftover.size());
            },
            Qt::QueuedConnection);
    }
    // The readyRead handler uses m_connection, which is null by now or may soon be another
    // connection, so the old one must no longer reach it. closeFinished is connected after this
    // line, or it would be cut as well.
    connection->disconnect(this);
    if (connection->hasEnded()) {
        // Later: Close may be called while the connection tells its end.
        connection->deleteLater();
        return;
    }
    connect(connection, &StreamConnection::closeFinished, this, &SocketComponent::closeFinished);
    m_closing->close(connection);
}

void SocketComponent::stopListening()
{
    // Closed at once, so that the port is free again; deleted later, as a
    // request's handler may stop listening while its server tells of it.
    for (QTcpServer *server : std::exchange(m_servers, {})) {
        server->close();
        server->deleteLater();
    }
}

void SocketComponent::onNewConnection(QTcpServer *server)
{
    // One signal may stand for several clients. The handler may call Close in the middle of the
    // loop; the server is then closed but not yet deleted, so it can still be asked.
    while (server->hasPendingConnections()) {
        const Request request = takeOver(server->nextPendingConnection());
        const int requestId = m_nextRequestId++;
        // Stored before the signal, because Accept is expected from inside the handler: once the
        // emit returns, a request still in the table is closed and its id is void.
        m_requests.insert(requestId, request);
        emit connectionRequest(requestId);
        // A request that its handler did not accept is refused.
        const auto refused = m_requests.constFind(requestId);
        // Looked up only after the signal, since Accept changes the table while the handler runs.
        if (refused != m_requests.constEnd()) {
            if (refused->descriptor >= 0)
                ::close(refused->descriptor);
            m_requests.erase(refused);
        }
    }
}

void SocketComponent::onConnected()
{
    QTcpSocket *socket = m_connecting;
    if (!socket)
        return;
    m_connecting = nullptr;
    adoptConnection(takeOver(socket));
    emit connectCompleted();
}

void SocketComponent::onConnectFailed()
{
    QTcpSocket *socket = m_connecting;
    if (!socket)
        return;
    // Cleared before the signal, so a handler that calls Connect again starts from a clean state
    // and its new attempt is not overwritten here.
    m_connecting = nullptr;
    m_errorString = socket->errorString();
    socket->disconnect(this);
    socket->deleteLater();
    emit connectFailed(m_errorString);
}

// Bytes held in the decoder count as an arrival too: the peer has finished, so the GetData that
// follows flushes them into text. A handler may call Close during dataArrival, so m_connection
// must not be used after that signal.
void SocketComponent::onConnectionEnded()
{
    // The connection is over: what it brought last is told first, then its
    // end. The component keeps it as it is until the next Close.
    if (m_connection->hasArrived() || m_decoder.hasPendingBytes())
        emit dataArrival(0);
    emit peerClosed();
}
