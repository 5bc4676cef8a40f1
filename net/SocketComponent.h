#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "net/StreamDecoder.h"

class ClosingConnections;
class QTcpServer;
class QTcpSocket;
class StreamConnection;

// The window's one TCP socket component. One instance serves in turn for
// listening, for the connection accepted from a client and for the connection
// made to a server, so there is at most one open connection at a time.
//
// Text goes out as UTF-8 and comes back through a StreamDecoder. Qt's sockets
// listen and connect; once connected, a StreamConnection carries the bytes.
// Close is graceful: what SendData took is still delivered before the peer
// sees the close, as long as the peer acknowledges it and the connection's
// holder (ClosingConnections) lives, while the component is free to Listen or
// Connect again at once. A close that has to give up, or a connection that
// ends with text not delivered, says how much. Only Connect tells inside the
// call, when it refuses at once; everything else comes from an event.
class SocketComponent : public QObject
{
    Q_OBJECT

public:
    // The socket's read buffer: a peer that sends faster than the window can
    // show is slowed down by TCP instead of filling memory. Its size weighs
    // the speed of a flood against how long one arrival holds the window;
    // bench/README.md has the figures it was chosen by.
    static constexpr qint64 ReadBufferSize = 128 * 1024;

    // Text waiting to be sent, beyond what the system holds: SendData refuses
    // more, so that a peer that does not read cannot fill memory.
    static constexpr qint64 MaxQueuedBytes = 32 * 1024 * 1024;

    // How soon a peer counts as gone. A quiet connection is probed by
    // keep-alive; a host that leaves data unacknowledged for the same total
    // time (idle + interval * probes) while its answers stop is gone as well.
    // A host that answers is never cut, however long its program does not read.
    struct KeepAlive
    {
        int idleSeconds = 60; // quiet time before the first probe
        int intervalSeconds = 10; // time between probes
        int probes = 6; // unanswered probes before the peer counts as gone
    };

    // closing, which outlives the component, holds the connections closed
    // here until they have delivered, also after the component is gone.
    // Without one the component holds them itself, and they go with it.
    explicit SocketComponent(ClosingConnections *closing = nullptr, QObject *parent = nullptr);
    ~SocketComponent() override;

    // The machine's own address: the first IPv4 address of an interface that
    // is up and running and not loopback, else "127.0.0.1".
    static QString LocalIP();

    int LocalPort() const { return m_localPort; }
    void setLocalPort(int port) { m_localPort = port; }
    // The addresses that every later Listen is held to; none, as at first,
    // for every address.
    void setListenAddresses(const QList<QHostAddress> &addresses) { m_listenAddresses = addresses; }

    // Drops the connection (gracefully) and stops listening, from any state.
    void Close();
    // Listens on LocalPort, on every IPv4 and IPv6 address or on those that
    // setListenAddresses gave. Returns false, and errorString() tells why,
    // when LocalPort is no port number (then nothing changes) or when an
    // address cannot be had (then nothing listens).
    bool Listen();
    // Starts connecting to host and port (the port as text). Returns false when
    // the request is refused at once; connectFailed tells why, then or later.
    bool Connect(const QString &host, const QString &portText);
    // Takes the connection of the request that connectionRequest announced.
    bool Accept(int requestId);
    // Hands text to the connection; false when no connection is open, when
    // sending has failed, or when it would pass MaxQueuedBytes (then the
    // connection stays open); nothing of the text is sent then.
    bool SendData(const QString &text);
    // All text arrived and not yet taken. What arrived on a connection that
    // was closed on this side is still given, before the next connection's.
    void GetData(QString &text);
    // The text that the last GetData gave begins a connection's stream.
    bool startsStream() const { return m_gaveStreamStart; }

    bool isConnected() const;
    bool isListening() const;
    QString errorString() const { return m_errorString; }
    // The peer of the open connection, as address text and port.
    QString peerAddress() const { return m_peerAddress; }
    quint16 peerPort() const { return m_peerPort; }
    // Sent bytes that the peer of an ended connection never acknowledged,
    // until the next Close, Connect or Accept.
    qint64 undeliveredBytes() const;
    // Bytes that the connections in the component's holder are still delivering.
    qint64 bytesStillGoingOut() const;

    // The port number in a text: a whole number from 1 to 65535, blanks around
    // it allowed. 0 when the text is no such number.
    static quint16 portFromText(const QString &text);

    // Keep-alive timings for every later connection; tests shorten them.
    static void setKeepAlive(const KeepAlive &timings);
    static KeepAlive keepAlive();
    // How long a close goes on without the peer acknowledging anything
    // before it resets the connection; tests shorten it.
    static constexpr int DefaultCloseStallMs = 30000;
    static void setCloseStallMs(int milliseconds);

signals:
    void dataArrival(qint64 bytesTotal);
    void connectCompleted();
    void connectionRequest(int requestId);
    void peerClosed();
    // An outgoing connection could not be made.
    void connectFailed(const QString &reason);
    // A connection closed on this side has delivered everything (0), or gave
    // up and reset with that many bytes not acknowledged.
    void closeFinished(qint64 undeliveredBytes);

private:
    struct Request
    {
        int descriptor = -1;
        QString address;
        quint16 port = 0;
    };

    static Request takeOver(QTcpSocket *socket);
    void adoptConnection(const Request &request);
    void releaseConnection();
    void stopListening();
    void onNewConnection(QTcpServer *server);
    void onConnected();
    void onConnectFailed();
    void onConnectionEnded();

    ClosingConnections *m_closing;
    QList<QHostAddress> m_listenAddresses;
    QList<QTcpServer *> m_servers; // one for each address, while listening
    QPointer<QTcpSocket> m_connecting; // an outgoing connection under way
    StreamConnection *m_connection = nullptr;
    QHash<int, Request> m_requests;
    int m_nextRequestId = 1;
    int m_localPort = 0;
    QString m_errorString;
    QString m_peerAddress;
    quint16 m_peerPort = 0;
    StreamDecoder m_decoder;
    QString m_leftover; // arrived on a connection closed here, not taken yet
    bool m_streamStartPending = false;
    bool m_gaveStreamStart = false;
};
