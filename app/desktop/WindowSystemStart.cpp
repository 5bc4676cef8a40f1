/*
 * While the window system starts, file descriptor 2 points at an in-memory file and Qt's messages
 * pass through handleMessage(). finish() undoes both and copies the held bytes to the real stderr.
 * A fatal message leads to giveUp() instead, which restores stderr, prints one line and exits.
 */
#include "app/desktop/WindowSystemStart.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Qt's message handler is a plain function: it finds the guard here.
WindowSystemStart *activeStart = nullptr;

void writeAll(int fd, const char *data, size_t size)
{
    // A write may take only part: if 1000 of 4096 bytes go out, the next pass starts there with
    // 3096 left. An error drops the rest.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

} // namespace

QString WindowSystemStart::noDisplayText() { return tr("no display to open the window on"); }

WindowSystemStart::WindowSystemStart(const QByteArray &programName, const QString &noDisplayText)
    : m_programName(programName),
      m_noDisplayText(noDisplayText.toLocal8Bit())
{
    std::fflush(stderr);
    // A file in memory, not a pipe: nothing reads it while Qt writes, and a
    // full pipe would stop Qt where it stands.
    m_heldStderr = ::memfd_create("held-stderr", MFD_CLOEXEC);
    m_savedStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_heldStderr >= 0 && m_savedStderr >= 0)
        ::dup2(m_heldStderr, STDERR_FILENO);
    activeStart = this;
    m_previousHandler = qInstallMessageHandler(handleMessage);
}

WindowSystemStart::~WindowSystemStart() { finish(); }

void WindowSystemStart::finish()
{
    // A second call, such as the destructor's after an explicit finish(), ends here.
    if (activeStart != this)
        return;
    // The handler goes back before the pointer is cleared, because handleMessage() reads through
    // that pointer.
    qInstallMessageHandler(m_previousHandler);
    activeStart = nullptr;
    restoreStderr();
    if (m_heldStderr < 0)
        return;
    char buffer[4096];
    // The duplicate on stderr shares this file's offset, which its writes left at the end, so
    // reading needs a rewind.
    ssize_t count;
    ::lseek(m_heldStderr, 0, SEEK_SET);
    while ((count = ::read(m_heldStderr, buffer, sizeof buffer)) > 0)
        writeAll(STDERR_FILENO, buffer, size_t(count));
    ::close(m_heldStderr);
    m_heldStderr = -1;
}

void WindowSystemStart::restoreStderr()
{
    std::fflush(stderr);
    if (m_savedStderr >= 0) {
        ::dup2(m_savedStderr, STDERR_FILENO);
        ::close(m_savedStderr);
        m_savedStderr = -1;
    }
}

void WindowSystemStart::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    WindowSystemStart *start = activeStart;
    if (type == QtFatalMsg)
        start->giveUp();
    // The first warning or worse is kept; a fatal message never gets here, as giveUp() does not
    // return. simplified() folds line breaks into spaces, so the report stays on one line.
    if (type != QtDebugMsg && type != QtInfoMsg && start->m_reason.isEmpty())
        start->m_reason = message.simplified().toLocal8Bit();
    start->m_previousHandler(type, context, message);
}

void WindowSystemStart::giveUp()
{
    restoreStderr();
    if (m_reason.isEmpty())
        std::fprintf(stderr, "%s: %s\n", m_programName.constData(), m_noDisplayText.constData());
    else
        std::fprintf(stderr, "%s: %s (%s)\n", m_programName.constData(), m_noDisplayText.constData(),
                     m_reason.constData());
    // Qt is half started: leave without running its destructors.
    std::_Exit(NoDisplayStatus);
}
