#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

// Guards the start of the window system (the construction of QApplication),
// so that a program with no display to open its window on ends with one line
// on stderr and status 1, not with Qt's abort after a page of advice.
//
// While the guard stands, whatever Qt and the libraries below it write to
// stderr is held back. If the start succeeds, finish() hands it on unchanged;
// if Qt gives up, the held text is dropped and only the one line is written,
// with the first warning Qt gave as the reason.
class WindowSystemStart
{
    Q_DECLARE_TR_FUNCTIONS(WindowSystemStart)

public:
    static constexpr int NoDisplayStatus = 1;

    // The one line's words, in the user's language. Asked for while an
    // application object still holds the translations: there is none while
    // the window system starts.
    static QString noDisplayText();

    WindowSystemStart(const QByteArray &programName, const QString &noDisplayText);
    ~WindowSystemStart();

    WindowSystemStart(const WindowSystemStart &) = delete;
    WindowSystemStart &operator=(const WindowSystemStart &) = delete;

    // Lets stderr through again and writes out what was held back.
    void finish();

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    [[noreturn]] void giveUp();
    void restoreStderr();

    QByteArray m_programName;
    QByteArray m_noDisplayText;
    QByteArray m_reason;
    QtMessageHandler m_previousHandler = nullptr;
    int m_savedStderr = -1;
    int m_heldStderr = -1;
};
