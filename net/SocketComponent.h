#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "net/StreamDecoder.h"

class QTcpServer;
class QTcpSocket;

// The window's one TCP socket component. One instance serves in turn for
// listening, for the connection accepted from a client and for the connection
// made to a server, so there is at most one peer at a time.
//
// Text goes out as UTF-8 and comes back through a StreamDecoder. Close is
// graceful: what SendData took is still delivered before the peer sees the
// close, while the component is free to Listen or Connect again at once.
class SocketComponent : public QObject
{
    Q_OBJECT

public:
    // The socket's read buffer: a peer that sends faster than the window can
    // show is slowed down by TCP instead of filling memory. Its size weighs
    // the speed of a flood against how long one arrival holds the window;
    // bench/README.md has the figures it was chosen by.
    static constexpr qint64 ReadBufferSize = 256 * 1024;

    struct KeepAlive {
        int idleSeconds = 60;     // quiet time before the first probe
        int intervalSeconds = 10; // time between probes
        int probes = 6;           // unanswered probes before the peer counts as gone
    };

    explicit SocketComponent(QObject *parent = nullptr);
    ~SocketComponent() override;

    // The machine's own address: the first IPv4 address of an interface that
    // is up and running and not loopback, else "127.0.0.1".
    static QString LocalIP();

    int LocalPort() const { return m_localPort; }
    void setLocalPort(int port) { m_localPort = port; }

    // Drops the connection (gracefully) and stops listening, from any state.
    void Close();
    // Listens on LocalPort, on every IPv4 and IPv6 address. On failure returns
    // false and errorString() tells why.
    bool Listen();
    // Starts connecting to host and port (the port as text). Returns false when
    // the request is refused at once; connectFailed tells why, then or later.
    bool Connect(const QString &host, const QString &portText);
    // Takes the connection of the request that connectionRequest announced.
    bool Accept(int requestId);
    // Hands text to the connection; false when no connection is open.
    bool SendData(const QString &text);
    // All text arrived and not yet taken.
    void GetData(QString &text);

    bool isConnected() const;
    bool isListening() const;
    QString errorString() const { return m_errorString; }

    // The port number in a text: a whole number from 1 to 65535, blanks around
    // it allowed. 0 when the text is no such number.
    static quint16 portFromText(const QString &text);

    // Keep-alive timings for every later connection; tests shorten them.
    static void setKeepAlive(const KeepAlive &timings);
    static KeepAlive keepAlive();

signals:
    void dataArrival(qint64 bytesTotal);
    void connectCompleted();
    void connectionRequest(int requestId);
    void peerClosed();
    // An outgoing connection could not be made.
    void connectFailed(const QString &reason);

private:
    void adoptConnection(QTcpSocket *socket);
    void releaseConnection();
    void onNewConnection();
    void onDisconnected();
    void onErrorOccurred();

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_socket;
    bool m_connecting = false;
    QHash<int, QTcpSocket *> m_requests;
    int m_nextRequestId = 1;
    int m_localPort = 0;
    QString m_errorString;
    StreamDecoder m_decoder;
};
