"""The base of every end-to-end test: the desktop, windows and peers it opens."""

import os
import unittest

from chatwindow import ChatWindow
from peers import Netcat
from polling import wait_until


class DesktopTestCase(unittest.TestCase):
    # Set by the runner before any test runs.
    desktop = None
    screen = None
    binary = None
    output_dir = None

    def open_window(self, label="window", **kwargs):
        """Starts the program; it is ended after the test."""
        window = ChatWindow(self.desktop, self.screen, self.binary, label, **kwargs)
        self.addCleanup(window.stop)
        return window

    def netcat_listening(self, port):
        peer = Netcat.listening(self.desktop, port)
        self.addCleanup(peer.stop)
        return peer

    def netcat_connecting(self, port, address="127.0.0.1"):
        peer = Netcat.connecting(self.desktop, port, address)
        self.addCleanup(peer.stop)
        return peer

    def output_path(self, *parts):
        path = os.path.join(self.output_dir, *parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return path

    # ---- the common roads ----

    def listen(self, window, port, screen_name=None):
        """Server role, the listen port typed in, Listen clicked."""
        window.click("Option2")
        window.set_text("Text2", str(port))
        if screen_name is not None:
            window.set_text("Text3", screen_name)
        window.click("Command1")
        listening = window.words.tr("ConnectionControl", "Listening for a connection on port %1")
        window.wait_for_status(listening.replace("%1", str(port)))

    def connect(self, window, port, screen_name=None, address="127.0.0.1"):
        """Client role, address and port typed in, Connect clicked."""
        window.set_text("Text4", address)
        window.set_text("Text1", str(port))
        if screen_name is not None:
            window.set_text("Text3", screen_name)
        window.click("Command2")

    def say(self, window, line):
        """Types a line into the entry line and sends it with Enter."""
        window.click("Text6")
        window.type_into("Text6", line)
        window.press("Return")
        self.wait_for_text(window, "Text6", "")

    def wait_for_text(self, window, name, expected):
        wait_until(lambda: window.text(name) == expected,
                   f"{name} of the {window.label} window to read {expected!r}")
