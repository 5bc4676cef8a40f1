"""A pointer for KWin's Wayland session, as a test gives its clicks there.

KWin takes input from its clients through its fake input protocol: the
events go through KWin's own seat to whichever surface is under the
pointer, Wayland or X11, as a person's would. This is a Wayland client of
its own, spoken on the socket as the wire protocol has it, for the few
requests a click needs.
"""

import os
import socket
import struct

_DISPLAY = 1  # wl_display, the one object every connection starts with
_SYNC, _GET_REGISTRY = 0, 1  # wl_display's requests
_ERROR = 0  # wl_display's event
_BIND = 0  # wl_registry's request
_GLOBAL = 0  # wl_registry's event
_DONE = 0  # wl_callback's event

FAKE_INPUT = "org_kde_kwin_fake_input"
_AUTHENTICATE, _BUTTON, _MOTION_ABSOLUTE = 0, 2, 9  # its requests
_MOTION_ABSOLUTE_SINCE = 3
_LEFT_BUTTON = 0x110  # BTN_LEFT of the kernel's input codes
_PRESSED, _RELEASED = 1, 0


class NoFakeInput(RuntimeError):
    pass


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def _fixed(value):
    return struct.pack("=i", round(value * 256))


class KwinPointer:
    """A connection to KWin with its fake input bound; click() at a point of the screen."""

    def __init__(self, env, timeout=60):
        path = env["WAYLAND_DISPLAY"]
        if not os.path.isabs(path):
            path = os.path.join(env["XDG_RUNTIME_DIR"], path)
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(timeout)
        self._socket.connect(path)
        self._received = b""
        self._next_id = 2
        self._globals = {}
        registry = self._new_id()
        self._send(_DISPLAY, _GET_REGISTRY, struct.pack("=I", registry))
        self._roundtrip(lambda sender, opcode, body: sender == registry and opcode == _GLOBAL
                        and self._take_global(body))
        if FAKE_INPUT not in self._globals:
            self.close()
            raise NoFakeInput(f"KWin offers no {FAKE_INPUT} to this program: its desktop entry must ask for it")
        name, version = self._globals[FAKE_INPUT]
        if version < _MOTION_ABSOLUTE_SINCE:
            self.close()
            raise NoFakeInput(f"KWin's {FAKE_INPUT} is version {version}, without absolute motion")
        self._input = self._new_id()
        self._send(registry, _BIND, struct.pack("=I", name) + _string(FAKE_INPUT)
                   + struct.pack("=II", _MOTION_ABSOLUTE_SINCE, self._input))
        self._send(self._input, _AUTHENTICATE, _string("Kelvanto Chat tests") + _string("clicks of the tests"))
        self._roundtrip()

    def move(self, x, y):
        """The pointer to x, y of the screen; returns once KWin has moved it."""
        self._send(self._input, _MOTION_ABSOLUTE, _fixed(x) + _fixed(y))
        self._roundtrip()

    def click(self, x, y):
        """A press and release of the left button at x, y; returns once KWin has taken them."""
        self.move(x, y)
        self._send(self._input, _BUTTON, struct.pack("=II", _LEFT_BUTTON, _PRESSED))
        self._send(self._input, _BUTTON, struct.pack("=II", _LEFT_BUTTON, _RELEASED))
        self._roundtrip()

    def close(self):
        self._socket.close()

    def _new_id(self):
        self._next_id += 1
        return self._next_id - 1

    def _take_global(self, body):
        name, length = struct.unpack_from("=II", body)
        interface = body[8:8 + length - 1].decode()
        (version,) = struct.unpack_from("=I", body, 8 + length + (-length % 4))
        self._globals[interface] = (name, version)

    def _send(self, sender, opcode, body):
        self._socket.sendall(struct.pack("=II", sender, (8 + len(body)) << 16 | opcode) + body)

    def _roundtrip(self, on_event=lambda sender, opcode, body: None):
        """Waits until KWin has handled every request sent so far, passing on the events it sent meanwhile."""
        callback = self._new_id()
        self._send(_DISPLAY, _SYNC, struct.pack("=I", callback))
        while True:
            sender, opcode, body = self._event()
            if sender == _DISPLAY and opcode == _ERROR:
                message = body[12:].split(b"\0")[0].decode()
                raise RuntimeError(f"KWin ended the connection: {message}")
            if sender == callback and opcode == _DONE:
                return
            on_event(sender, opcode, body)

    def _event(self):
        while True:
            if len(self._received) >= 8:
                sender, size_opcode = struct.unpack_from("=II", self._received)
                size = size_opcode >> 16
                if len(self._received) >= size:
                    body, self._received = self._received[8:size], self._received[size:]
                    return sender, size_opcode & 0xFFFF, body
            data = self._socket.recv(65536)
            if not data:
                raise RuntimeError("KWin closed the connection")
            self._received += data
