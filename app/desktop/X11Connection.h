#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

class QWidget;

// The program's own connection to the X server, through Qt, for the window
// manager hints that Qt 6.4 has no call for.

// The connection, or none when the program does not run on X11.
xcb_connection_t *x11Connection();

// The atom of a name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name);

// Sets a text (UTF8_STRING) property of the window's own; nothing happens
// where the program does not run on X11.
void setTextProperty(QWidget *window, const char *name, const QByteArray &value);
