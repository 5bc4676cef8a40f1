#pragma once

class QWidget;

// The window's task bar button, on X11 through _NET_WM_STATE_SKIP_TASKBAR;
// both do nothing where there is no X11 display (on Wayland the window
// simply has its button).

// Asks the desktop to give window no task bar button. Must be called before
// the window is first shown.
void skipTaskbar(QWidget *window);

// Gives a window that the desktop already manages (shown or minimized) its
// task bar button back, or takes it away again.
void setSkipTaskbar(QWidget *window, bool skip);
