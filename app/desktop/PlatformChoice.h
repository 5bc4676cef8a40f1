#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// Which of Qt's window system backends the program asks for when its user
// has chosen none.
//
// In a GNOME session on Wayland the compositor draws no frames: Qt 6.4 would
// draw its own, with minimize and maximize buttons whatever the window
// allows, and could place the window nowhere. There the program runs on X11
// through the session's Xwayland, where the shell draws the window's frame
// with the close box alone, as Qt 5 did on GNOME by default. Everywhere else,
// and whenever the user names a backend, Qt's own choice stands.
class PlatformChoice
{
public:
    // The value for QT_QPA_PLATFORM, or nothing to leave the choice to Qt.
    static QByteArray preferredPlatform(const QStringList &arguments, const QProcessEnvironment &environment);
};
