#include "app/CommandLine.h"

#include <QCoreApplication>

namespace {

// Qt's window-system options: QGuiApplication's, the X11 platform's and
// QApplication's. Each takes a value unless listed as a switch.
const char *const QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "session",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "qmljsdebugger",
    "display", "geometry", "title", "icon", "name",
    "style", "stylesheet",
};
const char *const QtSwitches[] = { "reverse", "widgetcount" };

} // namespace

CommandLine::CommandLine(const QStringList &arguments)
    : m_help(QStringList{ QStringLiteral("h"), QStringLiteral("help") }, tr("Shows this help and exits."))
    , m_version(QStringList{ QStringLiteral("v"), QStringLiteral("version") }, tr("Shows the version and exits."))
{
    m_parser.setApplicationDescription(tr("A one-to-one text chat between two computers over one TCP connection."));
    // Qt's options are single words after one dash, as in "-platform".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    addQtOptions();

    const QString tryHelp =
        u'\n' + tr("Try '%1 --help' for more information.").arg(QCoreApplication::applicationName());
    if (!m_parser.parse(arguments)) {
        m_request = Request::Misuse;
        m_error = m_parser.errorText() + tryHelp;
    } else if (m_parser.isSet(m_help)) {
        m_request = Request::ShowHelp;
    } else if (m_parser.isSet(m_version)) {
        m_request = Request::ShowVersion;
    } else if (!m_parser.positionalArguments().isEmpty()) {
        m_request = Request::Misuse;
        m_error = tr("Unexpected argument '%1'.").arg(m_parser.positionalArguments().constFirst()) + tryHelp;
    }
}

void CommandLine::addQtOptions()
{
    for (const char *name : QtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    for (const char *name : QtSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
}

QString CommandLine::helpText() const
{
    //: The option and its value stay as they are, the description in its column.
    const QString platform = tr("  -platform <name>       The window system to use: xcb (X11), wayland,\n"
                                "                         or offscreen. Overrides QT_QPA_PLATFORM.");
    //: The option and its value stay as they are, the description in its column.
    const QString display = tr("  -display <display>     The X display to open the window on. Overrides\n"
                               "                         DISPLAY.");
    return m_parser.helpText() + u'\n' + tr("Qt's own options are taken as well, among them:") + u'\n' + platform
           + u'\n' + display + u'\n';
}

QString CommandLine::versionText() const
{
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
           + QLatin1Char('\n');
}
