#include <QApplication>
#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <optional>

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

// The command line as an application object would give it, read before
// there is one.
QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Reads the command line under a core application, which needs no display:
// help, the version and a misused command line answer in the user's
// language (tr() needs an application object to hold the translators), and
// a host name to listen on is looked up. The exit status where the program
// ends here; else the addresses that the window listens on.
std::optional<int> readWithCoreApplication(int argc, char *argv[], QList<QHostAddress> &listenAddresses)
{
    QCoreApplication application(argc, argv);
    Translations translations;
    translations.install();
    const CommandLine commandLine(QCoreApplication::arguments());
    switch (commandLine.request()) {
    case CommandLine::Request::ShowHelp: print(stdout, commandLine.helpText()); return 0;
    case CommandLine::Request::ShowVersion: print(stdout, commandLine.versionText()); return 0;
    case CommandLine::Request::Misuse:
    case CommandLine::Request::LookUpHost: break;
    case CommandLine::Request::OpenWindow: listenAddresses = commandLine.listenAddresses(); return std::nullopt;
    }
    print(stderr,
          QCoreApplication::applicationName() + QStringLiteral(": ") + commandLine.errorText() + QLatin1Char('\n'));
    return CommandLine::MisuseStatus;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANTO_VERSION));
    // Read first with no application object at all: the common case, a
    // window to open, then makes only the one that shows it.
    const QStringList arguments = argumentsOf(argc, argv);
    QList<QHostAddress> listenAddresses;
    const CommandLine commandLine(arguments, CommandLine::HostLookup::Later);
    if (commandLine.request() == CommandLine::Request::OpenWindow)
        listenAddresses = commandLine.listenAddresses();
    else if (const std::optional<int> status = readWithCoreApplication(argc, argv, listenAddresses))
        return *status;
    const QByteArray platform = PlatformChoice::preferredPlatform(arguments, QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);

    Translations translations;
    WindowSystemStart start(QByteArray("kelvanto-chat"), WindowSystemStart::noDisplayText(translations));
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
