"""One running copy of the program on the Wayland desktop.

Wayland lets no program look into or type into another's windows, and the
headless compositor has no keyboard or pointer to drive: the window is used
the way a screen reader's user uses it, through the accessibility tree
alone, with the controls' actions (Press, Toggle) and the editable text of
its boxes. It is closed the way a Wayland session ends its programs, with
SIGTERM.
"""

import signal

import pyatspi

import screen as atspi
from chatwindow import ChatWindow
from polling import end_process, wait_until


class WaylandChatWindow(ChatWindow):
    def __init__(self, desktop, screen, binary, label, args=(), env=None):
        self.desktop = desktop
        self.screen = screen
        self.label = label
        env = dict(desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", **(env or {}))
        self.process = desktop.spawn([binary, *args], f"kelvanto-chat-{label}", env=env)
        self.pid = self.process.pid
        self.window_id = None
        self._controls = {}
        self.application = wait_until(self._find_application, f"the {label} window in the accessibility tree")
        self.form = wait_until(self._find_form, f"the {label} window's accessible frame")

    def __repr__(self):
        return f"<WaylandChatWindow {self.label} pid {self.pid}>"

    def _find_application(self):
        self._check_running()
        return self.screen.application(self.pid)

    # ---- acting, through the accessibility tree ----

    def activate(self):
        self._check_running()

    def click(self, name):
        """The control's own action: Press for buttons, pictures and tabs, Toggle for options."""
        accessible = self.control(name)
        names = atspi.action_names(accessible)
        action = "Toggle" if accessible.getRole() == pyatspi.ROLE_RADIO_BUTTON else "Press"
        if action not in names:
            raise AssertionError(f"{name} of the {self.label} window has no action {action}: {names}")
        atspi.do_action(accessible, action)

    def set_text(self, name, value):
        """Replaces a box's text through its editable text, as a screen reader can."""
        self.control(name).queryEditableText().setTextContents(value)
        wait_until(lambda: self.text(name) == value, f"{name} of the {self.label} window to read {value!r}")

    def type_into(self, name, text):
        expected = self.text(name) + text
        self.control(name).queryEditableText().insertText(len(expected) - len(text), text, len(text))
        wait_until(lambda: self.text(name) == expected, f"{name} of the {self.label} window to read {expected!r}")

    def press(self, *keys):
        raise NotImplementedError("no keyboard on the headless Wayland desktop")

    def type(self, text):
        raise NotImplementedError("no keyboard on the headless Wayland desktop")

    def close(self):
        """Ends the program as a Wayland session does, and waits until it has."""
        self.process.send_signal(signal.SIGTERM)
        wait_until(lambda: self.process.poll() is not None, f"the {self.label} program to end")

    def screenshot(self, path):
        raise NotImplementedError("the headless compositor keeps no picture of the screen")

    def stop(self):
        end_process(self.process)
