#pragma once

#include <xcb/xcb.h>

// The program's own connection to the X server, through Qt, for the window
// manager hints that Qt 6.4 has no call for.

// The connection, or none when the program does not run on X11.
xcb_connection_t *x11Connection();

// The atom of a name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name);
