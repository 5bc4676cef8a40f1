/*
 * Runs one side of the exchange as a chain of single-shot timers: each accepted ping records its
 * arrival and schedules the next number. The side that sends the last ping finishes on sending it,
 * the other on receiving it.
 */
#include "PingPong.h"

#include <QTimer>

#include <chrono>

PingPong::PingPong(int total, int pauseMs, Send send, QObject *parent)
    : QObject(parent),
      m_total(total),
      m_pauseMs(pauseMs),
      m_send(std::move(send)),
      m_sentNs(size_t(total), -1),
      m_arrivedNs(size_t(total), -1)
{ }

qint64 PingPong::nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<double> PingPong::oneWayUs(const std::vector<qint64> &sent, const std::vector<qint64> &arrived, int from)
{
    std::vector<double> times;
    // Pings lacking either time are skipped. Sent at 1,000,000 ns and arrived at 1,250,000 ns
    // gives 250 µs.
    for (size_t i = size_t(std::max(from, 0)); i < sent.size() && i < arrived.size(); ++i)
        if (sent[i] >= 0 && arrived[i] >= 0)
            times.push_back((arrived[i] - sent[i]) / 1e3);
    return times;
}

void PingPong::start()
{
    QTimer::singleShot(m_pauseMs, this, [this] { send(0); });
}

void PingPong::receivedIn(QStringView text)
{
    // "... ping <number>\r\n"
    if (!text.endsWith(u"\r\n"))
        return;
    const qsizetype at = text.lastIndexOf(u"ping ");
    if (at < 0)
        return;
    bool ok = false;
    // 5 skips "ping " and 7 also leaves out the line break: in "A: ping 12\r\n", at is 3 and the
    // size 12, so two characters from 8 give 12.
    const int number = text.sliced(at + 5, text.size() - at - 7).toInt(&ok);
    // As m_lastReceived starts at -1, this also keeps negative numbers from being used as an
    // index.
    if (!ok || number <= m_lastReceived || number >= m_total || m_finished)
        return;
    m_arrivedNs[size_t(number)] = nowNs();
    m_lastReceived = number;
    if (number + 1 >= m_total) {
        finish();
        return;
    }
    QTimer::singleShot(m_pauseMs, this, [this, number] { send(number + 1); });
}

void PingPong::send(int number)
{
    m_sentNs[size_t(number)] = m_send(QStringLiteral("ping %1").arg(number));
    if (number + 1 >= m_total)
        finish();
}

void PingPong::finish()
{
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
}
