// The floor for a line at chat pace: the least a Qt program does to show
// each line a peer sends at the bottom of a view of the log's size. It
// listens for one peer; each line that comes moves what is shown up by the
// line's height on the X server (QWidget::scroll) and draws only the new
// line, laid out once and wrapped at the view's width, in the log's font.
// Nothing is kept, selected or told to screen readers. It prints what the
// chat window's bench mode prints (the window, the view's place, ready) and
// ends when the peer closes.
//
//   kelvanto-bench-barelog --port P [--at X,Y]

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>

namespace {

// The chat log's view in the window, as the design has it.
constexpr int kWidth = 345;
constexpr int kHeight = 389;

class BareLog : public QWidget
{
public:
    BareLog()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(kWidth, kHeight);
        // The log's font.
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(13);
        setFont(arial);
    }

    // Laid out once, wrapped at the view's width; what was shown moves up
    // by its height and only it is drawn.
    void addLine(const QString &text)
    {
        m_newest.setText(text);
        m_newest.setFont(font());
        m_newest.beginLayout();
        qreal height = 0;
        for (QTextLine row = m_newest.createLine(); row.isValid(); row = m_newest.createLine()) {
            row.setLineWidth(kWidth);
            row.setPosition(QPointF(0, height));
            height += std::ceil(row.height());
        }
        m_newest.endLayout();
        m_height = int(height);
        scroll(0, -m_height);
        update(0, kHeight - m_height, kWidth, m_height);
    }

    bool painted = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().base());
        painter.setPen(palette().text().color());
        m_newest.draw(&painter, QPointF(0, kHeight - m_height));
        painted = true;
    }

private:
    QTextLayout m_newest;
    int m_height = 0;
};

QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const quint16 port = quint16(option(args, QStringLiteral("--port")).toUInt());
    const QStringList at = option(args, QStringLiteral("--at")).split(QLatin1Char(','));
    QTcpServer server;
    if (port == 0 || !server.listen(QHostAddress::Any, port)) {
        std::fprintf(stderr, "kelvanto-bench-barelog: cannot listen (--port P)\n");
        return 1;
    }

    BareLog log;
    log.setWindowTitle(QStringLiteral("Bare log"));
    if (at.size() == 2)
        log.move(at.at(0).toInt(), at.at(1).toInt());
    log.show();
    while (!log.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QTcpSocket *peer = nullptr;
    QByteArray pending;
    QObject::connect(&server, &QTcpServer::newConnection, &app, [&] {
        if (peer)
            return;
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, &log, [&] {
            pending += peer->readAll();
            for (qsizetype end; (end = pending.indexOf("\r\n")) >= 0; pending.remove(0, end + 2))
                log.addLine(QString::fromUtf8(pending.first(end)));
        });
        QObject::connect(peer, &QTcpSocket::disconnected, &app, &QCoreApplication::quit);
    });

    const qreal scale = log.devicePixelRatioF();
    std::printf("window %llu\nlog 0 0 %d %d\nready\n", qulonglong(log.winId()), qRound(kWidth * scale),
                qRound(kHeight * scale));
    std::fflush(stdout);
    return app.exec();
}
