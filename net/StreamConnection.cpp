#include "net/StreamConnection.h"

#include <QSocketNotifier>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often outstanding data is looked at: acknowledgements, a reset, a gone host.
constexpr int kWatchMs = 100;
// Bytes read at most per wake-up while a closing connection drops what the
// peer still sends, so that a peer that floods cannot hold the loop.
constexpr qint64 kDropPerWakeUp = 256 * 1024;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

} // namespace

StreamConnection::StreamConnection(int descriptor, const Limits &limits, QObject *parent)
    : QObject(parent),
      m_fd(descriptor),
      m_limits(limits),
      m_readNotifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      m_writeNotifier(new QSocketNotifier(descriptor, QSocketNotifier::Write, this))
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &StreamConnection::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
        flush();
        update();
    });
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &StreamConnection::update);
}

StreamConnection::~StreamConnection()
{
    if (m_fd >= 0)
        release(outstanding() > 0);
}

QByteArray StreamConnection::takeArrived()
{
    QByteArray bytes = std::exchange(m_arrived, QByteArray());
    // Room again: read on, unless the peer has finished.
    if (m_fd >= 0 && !m_peerFinished)
        m_readNotifier->setEnabled(true);
    return bytes;
}

bool StreamConnection::write(const QByteArray &bytes)
{
    if (!canSend() || m_queuedBytes + bytes.size() > m_limits.maxQueuedBytes)
        return false;
    if (bytes.isEmpty())
        return true;
    qint64 sent = 0;
    if (m_queue.empty()) {
        // Straight to the system as far as it takes it.
        sent = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (!wouldBlock(errno)) {
                // The peer is gone. Its last data and its close are still
                // read; this text is not taken.
                m_failed = true;
                m_readNotifier->setEnabled(!m_peerFinished);
                scheduleUpdate();
                return false;
            }
            sent = 0;
        }
        m_handedToSystem += sent;
    }
    if (sent < bytes.size()) {
        m_queue.push_back(sent == 0 ? bytes : bytes.mid(sent));
        m_queuedBytes += bytes.size() - sent;
        m_writeNotifier->setEnabled(true);
    }
    scheduleUpdate();
    return true;
}

bool StreamConnection::canSend() const { return m_fd >= 0 && m_state == State::Open && !m_failed; }

qint64 StreamConnection::outstanding() const
{
    return m_fd < 0 ? m_outstandingAtRelease : m_queuedBytes + unacknowledgedBySystem();
}

qint64 StreamConnection::unacknowledgedBySystem() const
{
    if (m_fd < 0)
        return 0;
    // Sent and not acknowledged, or not sent yet; it stays readable after a
    // reset. Our close takes a place in the sequence too, until acknowledged.
    int bytes = 0;
    if (::ioctl(m_fd, SIOCOUTQ, &bytes) != 0)
        return 0;
    if (m_finSent && bytes > 0)
        --bytes;
    return bytes;
}

void StreamConnection::close()
{
    if (m_state != State::Open) {
        if (m_state == State::Ended)
            deleteLater();
        return;
    }
    m_state = State::Closing;
    m_arrived.clear();
    if (m_failed) {
        // Broken already: nothing more can go out, and what did not get
        // through is told as when a close gives up.
        giveUp();
        return;
    }
    m_lastAcknowledged = m_handedToSystem - unacknowledgedBySystem();
    m_sinceProgress.start();
    m_readNotifier->setEnabled(!m_peerFinished);
    flush();
    scheduleUpdate();
}

void StreamConnection::scheduleUpdate()
{
    // What follows from a call is told by an event of its own, never inside
    // the call: a handler that writes, closes or gives up sees no other
    // handler run.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updateScheduled = false;
            update();
        },
        Qt::QueuedConnection);
}

void StreamConnection::onReadable()
{
    if (m_state == State::Closing) {
        // Whatever the peer still says is dropped: leaving it unread would
        // make the system reset the connection at its close.
        char scrap[16384];
        for (qint64 dropped = 0; dropped < kDropPerWakeUp;) {
            const ssize_t got = ::recv(m_fd, scrap, sizeof scrap, MSG_DONTWAIT);
            if (got > 0) {
                dropped += got;
                continue;
            }
            if (got == 0 || !wouldBlock(errno)) {
                m_peerFinished = true;
                m_failed = got < 0;
                m_readNotifier->setEnabled(false);
            }
            break;
        }
        update();
        return;
    }

    const qint64 room = m_limits.readBufferSize - m_arrived.size();
    if (room <= 0) {
        // Full: TCP slows the peer down until the bytes are taken.
        m_readNotifier->setEnabled(false);
        return;
    }
    const qsizetype before = m_arrived.size();
    m_arrived.resize(before + room);
    const ssize_t got = ::recv(m_fd, m_arrived.data() + before, size_t(room), MSG_DONTWAIT);
    m_arrived.resize(before + std::max<ssize_t>(got, 0));
    if (got == 0 || (got < 0 && !wouldBlock(errno))) {
        m_peerFinished = true;
        m_failed = m_failed || got < 0;
        m_readNotifier->setEnabled(false);
    } else if (m_arrived.size() >= m_limits.readBufferSize) {
        m_readNotifier->setEnabled(false);
    }
    if (got > 0)
        emit readyRead();
    update();
}

void StreamConnection::flush()
{
    while (!m_queue.empty() && !m_failed) {
        const QByteArray &front = m_queue.front();
        const ssize_t sent = ::send(m_fd, front.constData() + m_frontOffset, size_t(front.size() - m_frontOffset),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (!wouldBlock(errno)) {
                m_failed = true;
                m_readNotifier->setEnabled(!m_peerFinished);
            }
            break;
        }
        m_handedToSystem += sent;
        m_queuedBytes -= sent;
        m_frontOffset += sent;
        if (m_frontOffset == front.size()) {
            m_queue.pop_front();
            m_frontOffset = 0;
        }
    }
    m_writeNotifier->setEnabled(!m_queue.empty() && !m_failed);
}

bool StreamConnection::peerIsGone() const
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    // With data outstanding, only a reset closes the connection: after the
    // peer's half close nothing reads or sends that would report it.
    if (info.tcpi_state == TCP_CLOSE)
        return true;
    // A host that answers acknowledges each retransmission and each window
    // probe, however long its program does not read; so two of them in a
    // row unanswered, and nothing heard for the dead-host time, mean it is gone.
    const bool unanswered = info.tcpi_retransmits >= 2 || info.tcpi_probes >= 2;
    return unanswered && info.tcpi_last_ack_recv >= unsigned(m_limits.deadHostMs);
}

void StreamConnection::update()
{
    if (m_fd < 0)
        return;
    // Everything is with the system: when nothing more will come from this
    // side, the close goes after it.
    if (m_queue.empty() && !m_failed && !m_finSent && (m_state == State::Closing || m_peerFinished)) {
        ::shutdown(m_fd, SHUT_WR);
        m_finSent = true;
    }
    const qint64 left = outstanding();
    const bool gone = left > 0 && peerIsGone();
    if (left == 0 && !(m_state == State::Closing && !m_peerFinished))
        m_watch.stop();
    else if (!m_watch.isActive())
        m_watch.start();

    if (m_state == State::Open) {
        // The peer's close is the end once everything is delivered; a
        // failure is the end at once, once the peer's last bytes are read.
        const bool over = gone || (m_peerFinished && (m_failed || (left == 0 && m_finSent)));
        if (!over)
            return;
        m_state = State::Ended;
        m_failed = m_failed || gone;
        m_readNotifier->setEnabled(false);
        m_writeNotifier->setEnabled(false);
        m_watch.stop();
        emit ended();
        return;
    }
    if (m_state != State::Closing)
        return;

    const qint64 acknowledged = m_handedToSystem - unacknowledgedBySystem();
    if (acknowledged != m_lastAcknowledged) {
        m_lastAcknowledged = acknowledged;
        m_sinceProgress.restart();
    }
    if (left > 0 && (m_failed || gone || m_sinceProgress.elapsed() >= m_limits.stallMs)) {
        giveUp();
        return;
    }
    if (left == 0 && m_finSent && !m_closeReported) {
        m_closeReported = true;
        m_sinceProgress.restart(); // now the time the peer has to close too
        emit closeFinished(0);
    }
    // Delivered: the peer's own close, or the stall time, ends it.
    if (m_closeReported && (m_peerFinished || m_sinceProgress.elapsed() >= m_limits.stallMs)) {
        release(false);
        deleteLater();
    }
}

void StreamConnection::giveUp()
{
    if (m_fd < 0)
        return; // given up already
    release(true);
    // Told by an event of its own, as everything that follows from a call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_closeReported) {
                m_closeReported = true;
                emit closeFinished(outstanding());
            }
            deleteLater();
        },
        Qt::QueuedConnection);
}

void StreamConnection::release(bool abortive)
{
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    m_watch.stop();
    if (abortive) {
        // A reset: the peer learns that the stream was cut.
        const linger hard{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    m_outstandingAtRelease = outstanding();
    ::close(m_fd);
    m_fd = -1;
    m_queue.clear();
    m_queuedBytes = 0;
    if (m_state != State::Closing)
        m_state = State::Ended;
}
