"""The window on the desktops most users have: GNOME Shell and KWin.

Run by run_e2e.py --desktop gnome|kwin --session wayland|x11: the program
starts as it does in such a session (the "x11" runs ask Qt for X11, through
the desktop's Xwayland), is driven through the accessibility tree, and what
the desktop makes of it is asked of the desktop itself.
"""

import screen as atspi
import sessions
from chatwindow import CHAT_TAB
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from polling import end_process, wait_until
from waylandwindow import WaylandChatWindow

APP_NAME = "Kelvanto Chat"
TITLE = "Kelvanto Chat"


class SessionChatWindow(WaylandChatWindow):
    """One copy of the program in the desktop's session, known to the desktop by its pid."""

    def __init__(self, desktop, screen, binary, label):
        super().__init__(desktop, screen, binary, label, env=desktop.program_variables())
        wait_until(self.info, f"the desktop to manage the {label} window")

    def info(self):
        """What the desktop tells of the window, or None while it has none."""
        self._check_running()
        mine = [w for w in self.desktop.windows() if w["pid"] == self.pid and w["title"] == TITLE]
        return mine[0] if len(mine) == 1 else None

    def is_active(self):
        info = self.info()
        return bool(info and info["active"])

    def knows_itself_active(self):
        """Whether the program believes its window to be the active one."""
        self.form.clear_cache()
        return "active" in atspi.states(self.form)

    def activate(self):
        self.desktop.activate(TITLE, self.pid)
        wait_until(self.is_active, f"the {self.label} window to be active")


class OtherProgram:
    """Another program's window, that takes the focus from ours. Known by its
    title: it does not tell its pid."""

    TITLE = "Another program"

    def __init__(self, desktop):
        self.desktop = desktop
        self.process = desktop.spawn(["xmessage", "-title", self.TITLE, "-center", "another program"], "xmessage",
                                     env=dict(desktop.env, DISPLAY=desktop.x_display))
        wait_until(lambda: self._window() is not None, "the other program's window to map")

    def _window(self):
        return next((w for w in self.desktop.windows() if w["title"] == self.TITLE), None)

    def activate(self):
        self.desktop.activate(self.TITLE)
        wait_until(lambda: self._window()["active"], "the other program's window to be active")

    def stop(self):
        end_process(self.process)


class SessionWindowTest(DesktopTestCase):
    def open_session_window(self, label="window"):
        window = SessionChatWindow(self.desktop, self.screen, self.binary, label)
        self.addCleanup(window.stop)
        return window

    @property
    def gnome(self):
        return isinstance(self.desktop, sessions.GnomeDesktop)

    def test_window_shows_the_close_box_alone_and_takes_the_focus(self):
        w = self.open_session_window()
        wait_until(w.is_active, "the window to take the keyboard focus at its start")
        info = w.info()
        # A frame that the desktop draws, with nothing on it but the close box.
        self.assertTrue(info["decorated"], info)
        self.assertTrue(info["close"], info)
        self.assertFalse(info["maximize"], info)
        if self.gnome:
            # The shell draws frames only for X11 windows: there the program
            # runs through Xwayland, in the Wayland session too, and the
            # window has no minimize function.
            self.assertTrue(info["x11"], info)
            self.assertFalse(info["minimize"], info)
            self.assertEqual(info["app"], "kelvanto-chat.desktop")
        else:
            # KWin frames both kinds of window itself, and offers minimize
            # whatever the window asks: minimized, it has its task bar entry.
            self.assertEqual(info["x11"], self.desktop.session == "x11", info)
            self.assertEqual(info["app"], "kelvanto-chat")
        self.assertEqual(w.focused_control(), "SSTab1")

    def test_minimized_window_comes_back_with_the_focus(self):
        w = self.open_session_window()
        wait_until(w.is_active, "the window to take the keyboard focus at its start")
        info = w.info()
        if not info["minimize"]:
            self.skipTest("the desktop gives the window no way to be minimized, as it asks")
        self.desktop.minimize(TITLE, w.pid)
        wait_until(lambda: w.info()["minimized"], "the window to be minimized")
        if info["x11"]:
            # Minimized, it has a task bar entry to come back by.
            wait_until(lambda: not w.info()["skip_taskbar"], "the minimized window to have a task bar entry")
        w.activate()
        self.assertFalse(w.info()["minimized"])
        if info["x11"]:
            wait_until(lambda: w.info()["skip_taskbar"], "the shown window to leave the task bar again")

    def chat_in_the_background(self):
        """A window chatting with netcat while another program has the focus."""
        w = self.open_session_window()
        # What a failing test leaves on screen is not for the next one.
        self.addCleanup(self.desktop.dismiss_notifications)
        port = free_tcp_port()
        self.listen(w, port, screen_name="Sam")
        peer = self.netcat_connecting(port)
        w.select_tab(CHAT_TAB)
        self.log = "<Bob>hello\n"
        self.sent = b""
        peer.send(self.log.encode())
        w.wait_for_chat_log(self.log)
        self.other = OtherProgram(self.desktop)
        self.addCleanup(self.other.stop)
        self.other.activate()
        # Qt takes a moment to believe that its window has lost the focus.
        wait_until(lambda: not w.knows_itself_active(), "the window to know that it is in the background")
        return w, peer

    def arrive(self, window, peer, line):
        """A line from the peer: one notification from the program shows it."""
        peer.send(f"{line}\n".encode())
        self.log += f"{line}\n"
        window.wait_for_chat_log(self.log)
        wait_until(lambda: [n["body"] for n in self.desktop.notifications(window.pid)] == [line],
                   f"one notification showing {line!r} (shown: {self.desktop.notifications()})")
        shown = self.desktop.notifications(window.pid)[0]
        self.assertEqual(shown["source"], APP_NAME, shown)

    def assert_chat_goes_on(self, window, peer):
        self.sent += b"<Sam>back again\r\n"
        self.log += "<USER>back again\n"
        window.set_text("Text6", "back again")
        window.click("Image2")
        peer.wait_for(self.sent)
        window.wait_for_chat_log(self.log)

    def test_line_in_the_background_shows_one_notification_until_the_window_is_active(self):
        w, peer = self.chat_in_the_background()
        self.arrive(w, peer, "<Bob>look here")
        self.arrive(w, peer, "<Bob>and 1 < 2 & so on")
        w.activate()
        wait_until(lambda: self.desktop.notifications(w.pid) == [], "the notification to close")
        self.assert_chat_goes_on(w, peer)

    def test_click_on_the_notification_brings_the_window_to_the_front(self):
        # From the background, and from minimized where the desktop allows it.
        w, peer = self.chat_in_the_background()
        for minimized in (False, True):
            with self.subTest(minimized=minimized):
                if minimized:
                    if not w.info()["minimize"]:
                        continue
                    self.desktop.minimize(TITLE, w.pid)
                    wait_until(lambda: w.info()["minimized"], "the window to be minimized")
                self.arrive(w, peer, f"<Bob>look here{' again' if minimized else ''}")
                self.desktop.click_notification(w.pid)
                wait_until(w.is_active, "the window to come to the front with the keyboard focus")
                self.assertFalse(w.info()["minimized"])
                wait_until(lambda: self.desktop.notifications(w.pid) == [], "the notification to close")
                self.assert_chat_goes_on(w, peer)
                self.other.activate()
                wait_until(lambda: not w.knows_itself_active(), "the window to know that it is in the background")
