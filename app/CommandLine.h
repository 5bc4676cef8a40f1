#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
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

private:
    void addQtOptions();

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    Request m_request = Request::OpenWindow;
    QString m_error;
};
