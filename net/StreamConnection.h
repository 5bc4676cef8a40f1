#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>

class QSocketNotifier;

// One open TCP connection, read and written on its descriptor directly.
//
// Qt's own socket ends a connection as soon as it reads the peer's close and
// drops what it still had to write; nor can it tell how much of what went out
// the peer has acknowledged. This class keeps both promises of the chat:
// - The peer's close only means it sends nothing more: what is queued still
//   goes out, then this side's close, and only then has the connection ended.
// - How much was sent and not acknowledged is known at any time, also after a
//   reset from either side, so an end that loses text can say how much.
// - A close from this side goes on delivering as long as the peer acknowledges
//   bytes, and resets the connection when it has to give up (nothing
//   acknowledged for the stall time, a broken connection, a gone host), so
//   that the peer sees the cut instead of a normal end.
// - While the connection is open, a peer whose host still answers is never
//   cut for not reading. A host that is gone is found by keep-alive when the
//   line is quiet, and here when data is outstanding: retransmissions or
//   window probes that go unanswered for the dead-host time.
// - A reset ends the connection once it is seen, closed here or not: a read
//   or a send reports it, and while data is outstanding the watch reads it
//   from the socket's state, also after the peer's half close, when nothing
//   reads any more.
// - Nothing is told inside a call: readyRead, ended and closeFinished each
//   come from an event of their own, so a handler that writes or closes sees
//   no other handler run.
class StreamConnection : public QObject
{
    Q_OBJECT

public:
    // The figures are the owner's: the socket component sets them all.
    struct Limits
    {
        qint64 readBufferSize; // arrived bytes held until taken
        qint64 maxQueuedBytes; // bytes not yet taken by the system
        int deadHostMs; // nothing heard while data is outstanding
        int stallMs; // a close that sees nothing acknowledged this long gives up
    };

    // Takes over a connected, non-blocking descriptor.
    StreamConnection(int descriptor, const Limits &limits, QObject *parent = nullptr);
    // Resets a connection that still has text outstanding, else closes it.
    ~StreamConnection() override;

    // The bytes that arrived and were not taken yet.
    QByteArray takeArrived();
    bool hasArrived() const { return !m_arrived.isEmpty(); }
    qint64 arrivedBytes() const { return m_arrived.size(); }
    // The peer sends nothing more, and all it sent has been taken.
    bool readFinished() const { return m_peerFinished && m_arrived.isEmpty(); }

    // Queues bytes to go out after everything before them. False when the
    // connection cannot send any more, or when the queue would pass its bound;
    // then nothing of bytes is queued.
    bool write(const QByteArray &bytes);
    // Writing still works: the connection has not ended and no send failed.
    bool canSend() const;
    // Bytes taken by write() and not acknowledged by the peer.
    qint64 outstanding() const;
    bool hasEnded() const { return m_state == State::Ended; }

    // Closes from this side: what is queued is still delivered, then the
    // close; gives up with a reset after the stall time without progress,
    // and at once when the connection is broken already. closeFinished tells
    // how it went; the object deletes itself afterwards.
    void close();
    // A close from this side that has neither delivered everything nor given up.
    bool isDelivering() const { return m_state == State::Closing && m_fd >= 0 && !m_closeReported; }
    // A close from this side has told closeFinished.
    bool hasToldClose() const { return m_closeReported; }
    // Gives up a close from this side at once: resets the connection; then
    // closeFinished tells what did not get through, and the object deletes itself.
    void giveUp();

signals:
    void readyRead();
    // The open connection is over: the peer closed and all was delivered, or
    // it reset, or its host is gone. outstanding() tells what did not get through.
    void ended();
    // A close from this side is done: everything was delivered (0), or it
    // gave up with that many bytes not acknowledged.
    void closeFinished(qint64 undeliveredBytes);

private:
    enum class State { Open, Closing, Ended };

    void onReadable();
    void flush();
    void update();
    void scheduleUpdate();
    bool peerIsGone() const;
    qint64 unacknowledgedBySystem() const;
    void release(bool abortive);

    int m_fd;
    Limits m_limits;
    State m_state = State::Open;
    QSocketNotifier *m_readNotifier;
    QSocketNotifier *m_writeNotifier;
    QTimer m_watch;
    QByteArray m_arrived;
    std::deque<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    qint64 m_frontOffset = 0; // of m_queue.front(), already sent
    qint64 m_handedToSystem = 0;
    qint64 m_lastAcknowledged = 0;
    qint64 m_outstandingAtRelease = 0; // what outstanding() was when the descriptor closed
    QElapsedTimer m_sinceProgress; // while closing: since the peer last acknowledged
    bool m_peerFinished = false;
    bool m_failed = false; // a read or a send failed: the connection is broken
    bool m_finSent = false;
    bool m_closeReported = false;
    bool m_updateScheduled = false;
};
