/*
 * Appends one atom to a window's _NET_WM_STATE property over Qt's own X11 connection, after asking
 * the server for both atoms by name. Without X11, or when either atom is not obtained, it returns
 * before the window is touched.
 */
#include "app/TaskbarHint.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 lets the server create a name it does not know yet; the length leaves out the
    // terminating null, so _NET_WM_STATE counts 13.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

} // namespace

void skipTaskbar(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // The toolkit merges its own states into this property when it maps the
    // window, so the hint set here stays.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()),
                        state, XCB_ATOM_ATOM, 32, 1, &skip);
    // xcb buffers requests, so the change is pushed out here instead of waiting for a later flush.
    xcb_flush(connection);
}
