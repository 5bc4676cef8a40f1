/*
 * Passes a startup token to the windowing system: through the process environment on Wayland,
 * otherwise as a property written on the window over the X11 connection, provided there is one.
 */
#include "app/ActivationToken.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include "app/X11Connection.h"

namespace {

void setStartupId(QWidget *window, const QByteArray &id)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t property = internAtom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, utf8, 8,
                        uint32_t(id.size()), id.constData());
    // XCB only queues the request above; without a flush it could wait in the output buffer until
    // something else is sent.
    xcb_flush(connection);
}

} // namespace

void useActivationToken(QWidget *window, const QString &token)
{
    // An empty token leaves both the environment and the window's property as they were.
    if (token.isEmpty())
        return;
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    else
        setStartupId(window, token.toUtf8());
}
