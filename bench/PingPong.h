#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// One side of a ping-pong between two processes on this machine: numbered
// pings, each answered by the next number after a short pause, so that every
// ping leaves a side that is idle again. Each side notes when it sent each
// ping and when each ping arrived, on the machine's monotonic clock that
// both processes share; the two records together give the one-way times.
class PingPong : public QObject
{
    Q_OBJECT

public:
    // Sends the text of one ping and gives its send time: the moment right
    // before the act that sends (the Enter, the write), after any typing.
    using Send = std::function<qint64(const QString &body)>;

    PingPong(int total, int pauseMs, Send send, QObject *parent = nullptr);

    // Sends the first ping.
    void start();
    // Takes the last ping of a text that ends with it and a line break;
    // a ping seen before is ignored.
    void receivedIn(QStringView text);

    bool isFinished() const { return m_finished; }
    // Nanoseconds on the monotonic clock by ping number, -1 where none.
    const std::vector<qint64> &sentNs() const { return m_sentNs; }
    const std::vector<qint64> &arrivedNs() const { return m_arrivedNs; }

    static qint64 nowNs();
    // The one-way times in µs of the pings from `from` on that one side sent
    // and the other received.
    static std::vector<double> oneWayUs(const std::vector<qint64> &sent, const std::vector<qint64> &arrived, int from);

signals:
    void finished();

private:
    void send(int number);
    void finish();

    int m_total;
    int m_pauseMs;
    Send m_send;
    int m_lastReceived = -1;
    bool m_finished = false;
    std::vector<qint64> m_sentNs;
    std::vector<qint64> m_arrivedNs;
};
