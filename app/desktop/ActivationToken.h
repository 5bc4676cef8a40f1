#pragma once

class QString;
class QWidget;

// Hands the desktop's activation token for a window, as a notification
// server gives it with an action, to the request that brings the window to
// the front: without one a desktop may keep a window from taking the focus
// by itself. On Wayland it is the xdg-activation token that Qt's next
// activation request takes from XDG_ACTIVATION_TOKEN; on X11 it is a startup
// id, set as the window's _NET_STARTUP_ID, which the window manager applies
// to a window it already manages.
void useActivationToken(QWidget *window, const QString &token);
