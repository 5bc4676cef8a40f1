/*
 * Hands out Qt's X11 connection and looks up atoms on it; internAtom does not check for null, so
 * callers test the connection first.
 */
#include "app/X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb allocates the reply with malloc and leaves freeing to the caller; a null reply is
    // harmless here.
    free(reply);
    return atom;
}
