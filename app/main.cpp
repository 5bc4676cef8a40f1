#include <QApplication>
#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>

#include "app/Form1.h"
#include "app/desktop/CommandLine.h"
#include "app/desktop/DeliveryOnQuit.h"
#include "app/desktop/PlatformChoice.h"
#include "app/desktop/TerminationSignals.h"
#include "app/desktop/Translations.h"
#include "app/desktop/WindowSystemStart.h"
#include "net/ClosingConnections.h"
#include "net/SocketComponent.h"

namespace {

void print(std::FILE *stream, const QString &text) { std::fprintf(stream, "%s", text.toLocal8Bit().constData()); }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANTO_VERSION));
    QList<QHostAddress> listenAddresses;
    Translations translations;
    QString noDisplayText;
    {
        // The command line is read with a core application, which needs no display.
        QCoreApplication reader(argc, argv);
        translations.install();
        noDisplayText = WindowSystemStart::noDisplayText();
        const CommandLine commandLine(QCoreApplication::arguments());
        switch (commandLine.request()) {
        case CommandLine::Request::ShowHelp: print(stdout, commandLine.helpText()); return 0;
        case CommandLine::Request::ShowVersion: print(stdout, commandLine.versionText()); return 0;
        case CommandLine::Request::Misuse:
            print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + commandLine.errorText()
                              + QLatin1Char('\n'));
            return CommandLine::MisuseStatus;
        case CommandLine::Request::OpenWindow: listenAddresses = commandLine.listenAddresses(); break;
        }
        const QByteArray platform =
            PlatformChoice::preferredPlatform(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
        if (!platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", platform);
    }

    WindowSystemStart start(QByteArray("kelvanto-chat"), noDisplayText);
    QApplication app(argc, argv);
    start.finish();
    // Before the window: a right-to-left language mirrors it as it is built.
    translations.install();
    QApplication::setApplicationName(Form1::Title);
    QApplication::setDesktopFileName(QStringLiteral("kelvanto-chat"));

    // Asked to end by the session or the terminal: close the window, as its
    // user would, and end through the event loop. Made first and so gone
    // last: asked again while its text still goes out, the program cuts it
    // instead of dying where it stands.
    TerminationSignals termination;
    // What the window closes goes on delivering after it, until the program's
    // end: so the program holds those connections, not the window.
    ClosingConnections closingConnections;
    DeliveryOnQuit deliveries(termination, closingConnections); // outlives the window
    Form1 window(&closingConnections);
    window.Winsock1->setListenAddresses(listenAddresses);
    QObject::connect(&termination, &TerminationSignals::received, &app, &QApplication::closeAllWindows);
    window.show();
    return app.exec();
}
