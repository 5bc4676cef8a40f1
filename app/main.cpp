#include <QApplication>
#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>

#include "app/CommandLine.h"
#include "app/DeliveryOnQuit.h"
#include "app/Form1.h"
#include "app/PlatformChoice.h"
#include "app/TerminationSignals.h"
#include "app/WindowSystemStart.h"
#include "net/SocketComponent.h"

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANTO_VERSION));
    QList<QHostAddress> listenAddresses;
    {
        // The command line is read with a core application, which needs no display.
        QCoreApplication reader(argc, argv);
        const CommandLine commandLine(QCoreApplication::arguments());
        switch (commandLine.request()) {
        case CommandLine::Request::ShowHelp:
            print(stdout, commandLine.helpText());
            return 0;
        case CommandLine::Request::ShowVersion:
            print(stdout, commandLine.versionText());
            return 0;
        case CommandLine::Request::Misuse:
            print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + commandLine.errorText()
                              + QLatin1Char('\n'));
            return CommandLine::MisuseStatus;
        case CommandLine::Request::OpenWindow:
            listenAddresses = commandLine.listenAddresses();
            break;
        }
        const QByteArray platform = PlatformChoice::preferredPlatform(QCoreApplication::arguments(),
                                                                      QProcessEnvironment::systemEnvironment());
        if (!platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", platform);
    }

    WindowSystemStart start(QByteArray("kelvanto-chat"));
    QApplication app(argc, argv);
    start.finish();
    QApplication::setApplicationName(Form1::Title);
    QApplication::setDesktopFileName(QStringLiteral("kelvanto-chat"));

    DeliveryOnQuit deliveries; // outlives the window: what it sent still goes out
    Form1 window;
    window.Winsock1->setListenAddresses(listenAddresses);
    // Asked to end by the session or the terminal: close the window, as its
    // user would, and end through the event loop.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &QApplication::closeAllWindows);
    window.show();
    return app.exec();
}
