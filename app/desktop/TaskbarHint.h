#pragma once

class QWidget;

// The window's task bar button, on X11 through _NET_WM_STATE_SKIP_TASKBAR;
// both do nothing where there is no X11 display (on Wayland the window
// simply has its button).

// Asks the desktop to give window no task bar button. Must be called before
// the window is first shown.
void skipTaskbar(QWidget *window);

// Names the program's desktop entry (QGuiApplication::desktopFileName) on
// the window, through _KDE_NET_WM_DESKTOP_FILE, by which KDE's task bar and
// window manager know the program's name and icon on X11 (on Wayland, the
// window's app id names it). Must be called before the window is first shown.
void nameDesktopEntry(QWidget *window);

// Gives a window that the desktop already manages (shown or minimized) its
// task bar button back, or takes it away again.
void setSkipTaskbar(QWidget *window, bool skip);
