#include "app/desktop/CommandLine.h"

#include <QCoreApplication>
#include <QHostInfo>

namespace {

// Qt's window-system options: QGuiApplication's, the X11 platform's and
// QApplication's. Each takes a value unless listed as a switch.
const char *const QtOptionsWithValue[] = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "session",       "qwindowgeometry",
    "qwindowicon",   "qwindowtitle",
    "qmljsdebugger", "display",
    "geometry",      "title",
    "icon",          "name",
    "style",         "stylesheet",
};
const char *const QtSwitches[] = {"reverse", "widgetcount"};

} // namespace

CommandLine::CommandLine(const QStringList &arguments)
    : m_help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, tr("Shows this help and exits.")),
      m_version(QStringList{QStringLiteral("v"), QStringLiteral("version")}, tr("Shows the version and exits.")),
      m_listenAddress(QStringLiteral("listen-address"),
                      tr("Listens on this address alone instead of on every address of the "
                         "computer: an IPv4 or IPv6 address, or a host name, which stands for "
                         "every address it resolves to."),
                      //: The value's name in the help, as in "--listen-address <address>".
                      tr("address"))
{
    m_parser.setApplicationDescription(tr("A one-to-one text chat between two computers over one TCP connection."));
    // Qt's options are single words after one dash, as in "-platform".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    m_parser.addOption(m_listenAddress);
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
    } else if (m_parser.isSet(m_listenAddress) && !readListenAddress(m_parser.value(m_listenAddress))) {
        m_request = Request::Misuse;
        m_error += tryHelp;
    }
}

bool CommandLine::readListenAddress(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        m_error = tr("Empty value after '--listen-address'.");
        return false;
    }
    // An IPv6 address may come in brackets, as in a URL or in ssh's -L.
    const bool bracketed = text.startsWith(u'[') && text.endsWith(u']');
    QHostAddress address;
    if (address.setAddress(bracketed ? text.mid(1, text.size() - 2) : text)
        && (!bracketed || address.protocol() == QAbstractSocket::IPv6Protocol)) {
        m_listenAddresses = {address};
        return true;
    }
    if (bracketed) {
        m_error = tr("'%1' is not an IPv6 address in brackets.").arg(value);
        return false;
    }
    // Looked up once, at the start: each Listen uses what the name stood
    // for then, and never waits for a name server.
    const QHostInfo host = QHostInfo::fromName(text);
    m_listenAddresses = host.addresses();
    if (m_listenAddresses.isEmpty()) {
        m_error = tr("'%1' is neither an address nor a host name that resolves: %2.").arg(value, host.errorString());
        return false;
    }
    return true;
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
    //: The commands and addresses stay as they are.
    const QString tunnel = tr("To let a listening copy be reached only through an ssh tunnel, start it on\n"
                              "the far host with\n"
                              "  kelvanto-chat --listen-address 127.0.0.1\n"
                              "and click Listen there; here, run\n"
                              "  ssh -L 1234:127.0.0.1:1234 host\n"
                              "and connect to 127.0.0.1 port 1234.");
    return m_parser.helpText() + u'\n' + tunnel + u'\n' + u'\n' + tr("Qt's own options are taken as well, among them:")
           + u'\n' + platform + u'\n' + display + u'\n';
}

QString CommandLine::versionText() const
{
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
           + QLatin1Char('\n');
}
