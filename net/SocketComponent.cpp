#include "net/SocketComponent.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

SocketComponent::KeepAlive g_keepAlive;

// A closed connection that still flushes its last data is given up when the
// peer takes nothing for this long.
constexpr int kFlushStallMs = 30000;

void applyKeepAlive(QTcpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0)
        return;
    const SocketComponent::KeepAlive &k = g_keepAlive;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &k.idleSeconds, sizeof k.idleSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &k.intervalSeconds, sizeof k.intervalSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &k.probes, sizeof k.probes);
    // Unacknowledged data gives up after the same time, so a dead peer is
    // noticed as well while a send is under way.
    const unsigned int userTimeoutMs = 1000u * unsigned(k.idleSeconds + k.intervalSeconds * k.probes);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

// Lets a connection that was closed on this side deliver what it still holds,
// then close, without keeping the component from its next connection.
//
// Once everything has gone to the system, a half close tells the peer that
// nothing more comes; the socket then reads and drops whatever the peer still
// sends until the peer closes too. Closing it outright while unread data
// waits would make the system reset the connection, and a reset throws away
// what is still on its way to the peer.
void closeGracefully(QTcpSocket *socket)
{
    socket->disconnect();
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto dropArrived = [socket] { socket->skip(socket->bytesAvailable()); };
    auto endSending = [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    auto *stall = new QTimer(socket);
    stall->setSingleShot(true);
    QObject::connect(stall, &QTimer::timeout, socket, [socket, dropArrived] {
        // A peer that takes nothing, or never closes: let it go.
        if (socket->bytesToWrite() > 0) {
            socket->abort();
        } else {
            dropArrived();
            socket->close();
        }
        socket->deleteLater();
    });
    QObject::connect(socket, &QIODevice::bytesWritten, stall, qOverload<>(&QTimer::start));
    QObject::connect(socket, &QIODevice::bytesWritten, socket, endSending);
    QObject::connect(socket, &QIODevice::readyRead, socket, dropArrived);
    stall->start(kFlushStallMs);
    dropArrived();
    endSending();
}

} // namespace

SocketComponent::SocketComponent(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SocketComponent::onNewConnection);
}

SocketComponent::~SocketComponent() = default;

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
        if (port > 65535) // leading zeros may make the text as long as it likes
            return 0;
    }
    return port >= 1 ? quint16(port) : 0;
}

void SocketComponent::setKeepAlive(const KeepAlive &timings) { g_keepAlive = timings; }

SocketComponent::KeepAlive SocketComponent::keepAlive() { return g_keepAlive; }

void SocketComponent::Close()
{
    m_server->close();
    releaseConnection();
}

bool SocketComponent::Listen()
{
    m_errorString.clear();
    if (m_localPort < 1 || m_localPort > 65535) {
        m_errorString = tr("%1 is not a port number from 1 to 65535").arg(m_localPort);
        return false;
    }
    m_server->close();
    if (!m_server->listen(QHostAddress::Any, quint16(m_localPort))) {
        m_errorString = m_server->errorString();
        return false;
    }
    return true;
}

bool SocketComponent::Connect(const QString &host, const QString &portText)
{
    m_errorString.clear();
    releaseConnection();
    const quint16 port = portFromText(portText);
    if (port == 0) {
        m_errorString = tr("%1 is not a port number from 1 to 65535").arg(portText);
        emit connectFailed(m_errorString);
        return false;
    }
    auto *socket = new QTcpSocket(this);
    adoptConnection(socket);
    m_connecting = true;
    socket->connectToHost(host, port);
    return true;
}

bool SocketComponent::Accept(int requestId)
{
    QTcpSocket *socket = m_requests.take(requestId);
    if (!socket)
        return false;
    releaseConnection();
    adoptConnection(socket);
    applyKeepAlive(socket);
    // Whatever the client sent, or its close, before the connection was taken
    // raised no event yet.
    QMetaObject::invokeMethod(this, [this, socket] {
        if (socket != m_socket)
            return;
        if (socket->bytesAvailable() > 0)
            emit dataArrival(socket->bytesAvailable());
        if (socket->state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
    }, Qt::QueuedConnection);
    return true;
}

bool SocketComponent::SendData(const QString &text)
{
    if (!isConnected())
        return false;
    const QByteArray bytes = text.toUtf8();
    // The bytes go to the system at once, as far as it takes them. Bytes
    // left in the socket's own buffer are written on a later turn of the
    // event loop, and when the peer has reset the connection by then, that
    // failed write drops the socket together with what the peer sent last,
    // still unread. A failed send here drops nothing: the reading that
    // follows delivers the peer's data and then its close.
    qint64 sent = 0;
    if (m_socket->bytesToWrite() == 0) {
        sent = ::send(int(m_socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                      MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            sent = 0;
        }
    }
    const qint64 rest = bytes.size() - sent;
    return rest == 0 || m_socket->write(bytes.constData() + sent, rest) == rest;
}

void SocketComponent::GetData(QString &text)
{
    text.clear();
    if (!m_socket)
        return;
    text = m_decoder.decode(m_socket->readAll());
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        text += m_decoder.flush();
}

bool SocketComponent::isConnected() const
{
    return m_socket && !m_connecting && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool SocketComponent::isListening() const { return m_server->isListening(); }

void SocketComponent::adoptConnection(QTcpSocket *socket)
{
    m_socket = socket;
    m_decoder = StreamDecoder();
    socket->setParent(this);
    socket->setReadBufferSize(ReadBufferSize);
    connect(socket, &QIODevice::readyRead, this, [this, socket] {
        emit dataArrival(socket->bytesAvailable());
    });
    connect(socket, &QAbstractSocket::connected, this, [this, socket] {
        m_connecting = false;
        applyKeepAlive(socket);
        emit connectCompleted();
    });
    connect(socket, &QAbstractSocket::disconnected, this, &SocketComponent::onDisconnected);
    connect(socket, &QAbstractSocket::errorOccurred, this, &SocketComponent::onErrorOccurred);
}

void SocketComponent::releaseConnection()
{
    m_connecting = false;
    m_decoder = StreamDecoder();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        closeGracefully(socket);
    }
}

void SocketComponent::onNewConnection()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        socket->setParent(this);
        const int requestId = m_nextRequestId++;
        m_requests.insert(requestId, socket);
        emit connectionRequest(requestId);
        // A request that its handler did not accept is refused.
        if (QTcpSocket *refused = m_requests.take(requestId)) {
            refused->abort();
            refused->deleteLater();
        }
    }
}

void SocketComponent::onDisconnected()
{
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    // The peer is gone: the socket stays as it is until the next Close, but
    // raises nothing more.
    socket->disconnect(this);
    if (socket->bytesAvailable() > 0 || m_decoder.hasPendingBytes())
        emit dataArrival(socket->bytesAvailable());
    emit peerClosed();
}

void SocketComponent::onErrorOccurred()
{
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    if (m_connecting) {
        m_connecting = false;
        m_errorString = socket->errorString();
        emit connectFailed(m_errorString);
        return;
    }
    m_errorString = socket->errorString();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}
