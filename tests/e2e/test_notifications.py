"""A line that arrives while the window is in the background, on a desktop
with a real notification daemon (dunst) on its session bus, and on one
without any.
"""

import os
import re
import signal
import subprocess
import threading

from gi.repository import Gio

from chatwindow import CHAT_TAB
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from polling import end_process, wait_until

SERVICE = "org.freedesktop.Notifications"
APP_NAME = "Kelvanto Chat"


class Dunst:
    """dunst on the desktop's session bus, with a configuration of its own.

    Markup is read in bodies, so a body must come escaped to show literally;
    nothing expires by itself, so what is displayed stays until it is closed.
    """

    CONFIG = """[global]
    markup = full
    format = "%s\\n%b"
    history_length = 100
    sticky_history = yes
    idle_threshold = 0
    notification_limit = 0

[urgency_low]
    timeout = 0

[urgency_normal]
    timeout = 0

[urgency_critical]
    timeout = 0
"""

    def __init__(self, desktop, config_path):
        self.desktop = desktop
        with open(config_path, "w") as out:
            out.write(self.CONFIG)
        self.process = desktop.spawn(["dunst", "-config", config_path], "dunst")
        wait_until(lambda: self._running() and desktop.has_owner(SERVICE), "dunst to take the notification service")

    def _running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"dunst ended with code {self.process.returncode}; see dunst.log")
        return True

    def ctl(self, *args):
        return self.desktop.run(["dunstctl", *args]).stdout.strip()

    def displayed(self):
        return int(self.ctl("count", "displayed"))

    def history(self):
        """The notifications that were shown and have closed, newest first.

        Asked of dunst over D-Bus here, through Gio, rather than through
        dunst's own command-line tool, whose history command needs systemd's
        bus tool, which a machine without systemd lacks; the tool's other
        commands (count) need only dbus-send.
        """
        bus = Gio.DBusConnection.new_for_address_sync(
            self.desktop.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        try:
            (entries,) = bus.call_sync(SERVICE, "/org/freedesktop/Notifications", "org.dunstproject.cmd0",
                                       "NotificationListHistory", None, None, Gio.DBusCallFlags.NONE, 60000,
                                       None).unpack()
        finally:
            bus.close_sync()
        return entries

    def ours(self):
        return [entry for entry in self.history() if entry["appname"] == APP_NAME]

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGCONT)  # a stopped process takes no SIGTERM
        end_process(self.process)
        wait_until(lambda: not self.desktop.has_owner(SERVICE), "the notification service to go")


class NotifyCalls:
    """Every Notify call on the session bus, as dbus-monitor prints it."""

    HINT = re.compile(r'string "([^"]*)"\s*variant\s+string "([^"]*)"')

    def __init__(self, desktop):
        self.process = desktop.spawn(
            ["dbus-monitor", "--session", f"type='method_call',interface='{SERVICE}',member='Notify'"],
            "dbus-monitor", stdout=subprocess.PIPE)
        self._lines = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        # Once it is a monitor, it has lost its own name.
        wait_until(lambda: any("member=NameLost" in line for line in self._copy()), "dbus-monitor to watch the bus")

    def _read(self):
        for line in self.process.stdout:
            with self._lock:
                self._lines.append(line.decode(errors="replace").rstrip("\n"))

    def _copy(self):
        with self._lock:
            return list(self._lines)

    def calls(self):
        """Each call as (its arguments at the top level, its hints)."""
        calls, block = [], None
        for line in self._copy() + ["method call end"]:
            if line.startswith(("method call", "signal", "method return", "error")):
                if block is not None:
                    text = "\n".join(block)
                    arguments = [entry.strip() for entry in block if entry.startswith("   ") and entry[3] != " "]
                    calls.append((arguments, dict(self.HINT.findall(text))))
                block = [] if line.startswith("method call") and "member=Notify" in line else None
            elif block is not None:
                block.append(line)
        return calls

    def stop(self):
        end_process(self.process)


class NotificationCase(DesktopTestCase):
    def setUp(self):
        self.assertFalse(self.desktop.has_owner(SERVICE), "a notification service left over")
        self.port = free_tcp_port()
        self.window = self.open_window()
        self.listen(self.window, self.port, screen_name="Sam")
        self.peer = self.netcat_connecting(self.port)
        self.window.select_tab(CHAT_TAB)
        self.log = ""
        self.arrive("<Bob>hello, are you there?\n")
        # Another program's window has the keyboard focus.
        self.other = self.open_window("other")
        self.other.activate()
        self.assertFalse(self.window.is_active())

    def arrive(self, text, shown=None):
        """A line from the netcat peer, waited for until the window shows it."""
        self.peer.send(text.encode())
        self.log += text if shown is None else shown
        self.window.wait_for_chat_log(self.log)

    def start_dunst(self):
        dunst = Dunst(self.desktop, os.path.join(self.desktop.work_dir, f"dunstrc-{self.id().rsplit('.', 1)[-1]}"))
        self.addCleanup(dunst.stop)
        return dunst

    def assert_window_still_answers(self):
        """The user can still chat: a typed line goes out."""
        self.window.activate()
        self.say(self.window, "still here")
        self.peer.wait_for(b"<Sam>still here\r\n")


class NotificationTest(NotificationCase):
    def test_line_in_the_background_shows_one_notification_that_later_lines_update(self):
        dunst = self.start_dunst()
        calls = NotifyCalls(self.desktop)
        self.addCleanup(calls.stop)
        w = self.window
        self.arrive("<Bob>a <b>bold</b> & <i>tag</i>\n")
        wait_until(lambda: dunst.displayed() == 1, "one notification to show")

        self.arrive("<Bob>and 1 < 2 > 0 &amp; so on\r\n", "<Bob>and 1 < 2 > 0 &amp; so on\n")
        self.assertEqual(dunst.displayed(), 1)

        # Coming back to the window closes it: nothing of it is left on screen.
        w.activate()
        wait_until(lambda: dunst.displayed() == 0, "the notification to close once the window is active")
        ours = dunst.ours()
        self.assertEqual(len(ours), 1, ours)
        shown = ours[0]
        self.assertEqual(shown["summary"], APP_NAME)
        self.assertEqual(shown["category"], "im.received")
        self.assertEqual(shown["default_action_name"], "default")
        # dunst reads markup: the body came escaped, so it shows the newest
        # line as it arrived, its markup characters included.
        self.assertEqual(shown["body"], escape("<Bob>and 1 < 2 > 0 &amp; so on"))

        # What the program asked for: its name, the installed icon's name,
        # its launcher and the category of a received message; the second
        # line replaced the first notification.
        notify = calls.calls()
        self.assertEqual(len(notify), 2, notify)
        (first, first_hints), (second, second_hints) = notify
        self.assertEqual(first[:4], [f'string "{APP_NAME}"', "uint32 0", 'string "kelvanto-chat"',
                                     f'string "{APP_NAME}"'])
        self.assertEqual(first_hints, {"desktop-entry": "kelvanto-chat", "category": "im.received"})
        self.assertEqual(second[1], f"uint32 {shown['id']}")
        self.assertEqual(second_hints, first_hints)

    def test_control_characters_show_as_on_screen(self):
        dunst = self.start_dunst()
        self.arrive("<Bob>bell \x07 and escape \x1b[0m\n", "<Bob>bell \u2407 and escape \u241b[0m\n")
        wait_until(lambda: dunst.displayed() == 1, "one notification to show")
        self.window.activate()
        wait_until(lambda: dunst.ours(), "the notification in the history")
        self.assertEqual(dunst.ours()[0]["body"], escape("<Bob>bell \u2407 and escape \u241b[0m"))

    def test_default_action_brings_the_window_to_the_front(self):
        dunst = self.start_dunst()
        self.arrive("<Bob>look here\n")
        wait_until(lambda: dunst.displayed() == 1, "one notification to show")
        dunst.ctl("action", "0")
        wait_until(self.window.is_active, "the window to come to the front with the keyboard focus")
        wait_until(lambda: dunst.displayed() == 0, "the notification to close")
        self.assert_window_still_answers()

    def test_default_action_brings_a_minimized_window_back(self):
        dunst = self.start_dunst()
        self.desktop.xdotool("windowminimize", self.window.window_id)
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in (self.desktop.window_property(
            self.window.window_id, "_NET_WM_STATE") or ""), "the window to be minimized")
        self.arrive("<Bob>where did you go?\n")
        wait_until(lambda: dunst.displayed() == 1, "one notification to show")
        dunst.ctl("action", "0")
        wait_until(self.window.is_active, "the minimized window to come back with the keyboard focus")

    def test_no_notification_while_the_window_is_active(self):
        dunst = self.start_dunst()
        self.arrive("<Bob>now you are away\n")
        wait_until(lambda: dunst.displayed() == 1, "one notification to show")
        self.window.activate()
        wait_until(lambda: dunst.displayed() == 0, "the notification to close once the window is active")

        self.arrive("<Bob>you see this anyway\n")
        # Had it asked for one, its request would be there before this line
        # has gone out and come back.
        self.assert_window_still_answers()
        self.assertEqual(dunst.displayed(), 0)
        self.assertEqual([entry["body"] for entry in dunst.ours()], [escape("<Bob>now you are away")])

    def test_hung_daemon_never_holds_up_the_window(self):
        dunst = self.start_dunst()
        os.kill(dunst.process.pid, signal.SIGSTOP)
        self.arrive("<Bob>are you stuck?\n")
        self.arrive("<Bob>hello?\n")
        self.assert_window_still_answers()


class NoDaemonTest(NotificationCase):
    def test_line_in_the_background_without_a_daemon_shows_and_logs_nothing(self):
        self.arrive("<Bob>anyone?\n")
        self.arrive("<Bob>still nobody\n")
        self.assertFalse(self.desktop.has_owner(SERVICE))
        self.assert_window_still_answers()
        self.assertEqual(self.window_log(), "")

    def window_log(self):
        with open(self.window.process.log_path) as log:
            return log.read()


def escape(text):
    """What a body in markup must be to show text literally."""
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
