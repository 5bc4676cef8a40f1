#include "app/desktop/TaskbarHint.h"

#include <QGuiApplication>
#include <QWidget>

#include "app/desktop/X11Connection.h"

namespace {

// _NET_WM_STATE client message actions.
constexpr uint32_t kStateRemove = 0;
constexpr uint32_t kStateAdd = 1;
// The request comes from a normal application.
constexpr uint32_t kSourceApplication = 1;

// The window state property and its skip-taskbar value; none when either is unknown.
struct SkipTaskbarAtoms
{
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skip = XCB_ATOM_NONE;
    bool known() const { return state != XCB_ATOM_NONE && skip != XCB_ATOM_NONE; }
};

SkipTaskbarAtoms skipTaskbarAtoms(xcb_connection_t *connection)
{
    return {internAtom(connection, "_NET_WM_STATE"), internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR")};
}

} // namespace

void skipTaskbar(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const SkipTaskbarAtoms atoms = skipTaskbarAtoms(connection);
    if (!atoms.known())
        return;
    // The toolkit merges its own states into this property when it maps the
    // window, so the hint set here stays.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), atoms.state, XCB_ATOM_ATOM, 32,
                        1, &atoms.skip);
    xcb_flush(connection);
}

void nameDesktopEntry(QWidget *window)
{
    const QByteArray name = QGuiApplication::desktopFileName().toUtf8();
    if (!name.isEmpty())
        setTextProperty(window, "_KDE_NET_WM_DESKTOP_FILE", name);
}

void setSkipTaskbar(QWidget *window, bool skip)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const SkipTaskbarAtoms atoms = skipTaskbarAtoms(connection);
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!atoms.known() || !geometry) {
        free(geometry);
        return;
    }
    // Once the window manager manages the window, the state is its to
    // change: it is asked through the root window.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atoms.state;
    message.data.data32[0] = skip ? kStateAdd : kStateRemove;
    message.data.data32[1] = atoms.skip;
    message.data.data32[2] = 0;
    message.data.data32[3] = kSourceApplication;
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    free(geometry);
}
