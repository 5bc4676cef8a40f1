/*
 * Proposes X11 with Wayland as the fallback for a GNOME Wayland session that has an X display, and
 * returns an empty array when a platform is already named or a condition fails.
 */
#include "app/desktop/PlatformChoice.h"

namespace {

// Qt's own option for the backend, with one dash or two.
bool namesPlatform(const QStringList &arguments)
{
    // The first argument is the program's name, not an option.
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return true;
    }
    return false;
}

bool isGnome(const QString &currentDesktop)
{
    // The variable may list several names: "ubuntu:GNOME" matches by its second, "GNOME-Classic"
    // by its prefix.
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &desktop : desktops) {
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0
            || desktop.startsWith(QLatin1String("GNOME-"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QByteArray PlatformChoice::preferredPlatform(const QStringList &arguments, const QProcessEnvironment &environment)
{
    // A variable set to nothing counts as unset here, so the choice goes on.
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() || namesPlatform(arguments))
        return {};
    if (environment.value(QStringLiteral("XDG_SESSION_TYPE")) != QLatin1String("wayland")
        || !isGnome(environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")))
        || environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {};
    // Wayland still, should the session's X server not answer.
    return QByteArrayLiteral("xcb;wayland");
}
