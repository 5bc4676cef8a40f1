/*
 * Reaches the X server over Qt's own xcb connection to look up atoms and set text properties. The
 * connection is fetched anew through the application object, which must therefore exist.
 */
#include "app/desktop/X11Connection.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 asks the server to create a missing atom, so an unused name still gets one. Waiting
    // for the reply costs a round trip.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

void setTextProperty(QWidget *window, const char *name, const QByteArray &value)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t property = internAtom(connection, name);
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    // Format 8 makes the length a count of bytes, and replace mode discards any earlier value.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, utf8, 8,
                        uint32_t(value.size()), value.constData());
    xcb_flush(connection);
}
