#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QStringList>

// The program's command line, read before any window system starts, so that
// --help and --version answer without a display. Qt's own window-system
// options (-platform, -display, -style, ...) are known here as well, so they
// count as no unknown options; QApplication takes them itself afterwards.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Request { OpenWindow, ShowHelp, ShowVersion, Misuse };

    // The status of a run that ends on a misused command line.
    static constexpr int MisuseStatus = 2;

    explicit CommandLine(const QStringList &arguments);

    Request request() const { return m_request; }
    QString helpText() const;
    QString versionText() const;
    // What was wrong with the command line, and where to read more.
    QString errorText() const { return m_error; }
    // The addresses that Listen is held to; none for every address. A host
    // name is resolved here, once, to every address it stands for.
    QList<QHostAddress> listenAddresses() const { return m_listenAddresses; }

private:
    void addQtOptions();
    // Turns the value of --listen-address into addresses; false, with
    // m_error set, when it names none.
    bool readListenAddress(const QString &value);

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_listenAddress;
    Request m_request = Request::OpenWindow;
    QString m_error;
    QList<QHostAddress> m_listenAddresses;
};
