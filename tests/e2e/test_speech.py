"""What a blind user hears: the real screen reader on the window, real keys.

A screen reader speaks what happens in the control that has the focus; the
window must also say what comes where the focus is not: each new line of
the chat log, each new status, and its message boxes.
"""

import re

from chatwindow import CHAT_TAB
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from polling import wait_until
from screen import do_action
from screenreader import ScreenReader

TITLE = "Kelvanto Chat"
BURST_LINES = 10000
# A burst that comes faster than speech is summed up: the first lines at
# once, then how many came and the newest, at most a few times.
MOST_BURST_ANNOUNCEMENTS = 6
BURST_SUMMARY = re.compile(r"notification (\d+) new lines, the newest: line \d{5}\.")
LINE = re.compile(r"notification line \d{5}\.")
LINKED_WITH_CLIENT = re.compile(r"notification Connected with 127\.0\.0\.1 port \d+\.")


def _focus_connect_button(w):
    w.set_text("Text4", "")
    w.press("shift+Tab")
    wait_until(lambda: w.focused_control() == "Command2", "the focus on Connect")


def _type_unsent_line(w):
    w.select_tab(CHAT_TAB)
    w.set_text("Text6", "unsent")


# Each box brought up as a blind user does, with keys or with the screen
# reader's own action on a picture: how a fresh window w is made ready, the
# step that shows the box, and its title and text.
MESSAGE_BOXES = [
    ("empty server address", _focus_connect_button, lambda w: w.press("space"),
     "Error", "You must enter something for an ip address"),
    ("listen port that is no number", lambda w: (w.click("Option2"), w.set_text("Text2", "abc")),
     lambda w: w.press("alt+l"), TITLE, "abc is not a port number from 1 to 65535."),
    ("send without a connection", _type_unsent_line, lambda w: w.press("Return"),
     TITLE, "Not connected: nothing was sent."),
    ("close picture", lambda w: w.select_tab(CHAT_TAB), lambda w: do_action(w.control("Image3"), "Press"),
     TITLE, "Your connection has been closed!"),
]


def notification(text):
    return f"notification {text}."


def sentence(text):
    """A text as the screen reader says it: ended with a full stop."""
    return lambda said: said in (text, text + ".")


class SpeechTest(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        cls.reader = ScreenReader(cls.desktop, cls.desktop.work_dir)

    @classmethod
    def tearDownClass(cls):
        cls.reader.stop()

    def hear(self, *expected, since):
        """Waits for each expected utterance, in order, from since on."""
        return self.reader.wait_for_all(expected, since)

    def press_and_hear(self, window, key, expected):
        since = self.reader.mark()
        window.press(key)
        return self.hear(expected, since=since)

    def test_window_and_its_controls_are_read_by_name(self):
        since = self.reader.mark()
        w = self.open_window()
        self.hear(f"{TITLE}.", "Connection Setup page tab list.", since=since)
        w.click("Option2")
        wait_until(lambda: w.focused_control() == "Option2", "the focus on Server")
        for control, spoken in [("Text2", "Port to listen to text."), ("Text3", "Screen name text."),
                                ("Command1", "Listen push button."), ("Command2", "Connect push button."),
                                ("Text4", "Server address text."), ("Command3", "Close push button.")]:
            with self.subTest(control=control):
                self.press_and_hear(w, "Tab", spoken)
                self.assertEqual(w.focused_control(), control)

    def test_server_says_each_line_and_each_status_wherever_the_focus_is(self):
        w = self.open_window()
        port = free_tcp_port()
        since = self.reader.mark()
        self.listen(w, port, screen_name="Ray")
        self.hear(notification(f"Listening for a connection on port {port}"), since=since)
        since = self.reader.mark()
        peer = self.netcat_connecting(port)
        # The status line keeps its text; the link is said as its tool tip has it.
        self.hear(lambda said: LINKED_WITH_CLIENT.fullmatch(said) is not None, since=since)

        # Typing in the entry line when the peer's line comes.
        w.select_tab(CHAT_TAB)
        w.click("Text6")
        w.type_into("Text6", "my reply")
        since = self.reader.mark()
        peer.send(b"<Bob>hello there\r\n")
        self.hear(notification("<Bob>hello there"), since=since)
        # Sent with Enter: the own line is the word that it went out.
        since = self.reader.mark()
        w.press("Return")
        self.hear(notification("<Ray>my reply"), since=since)
        peer.wait_for(b"<Ray>my reply\r\n")

        # The log read line by line with the arrow keys.
        since = self.reader.mark()
        w.press("shift+Tab")
        wait_until(lambda: w.focused_control() == "Text5", "the focus on the chat log")
        self.hear("Chat log read only text.", since=since)
        self.press_and_hear(w, "Up", sentence("<Ray>my reply"))
        self.press_and_hear(w, "Up", sentence("<Bob>hello there"))
        self.press_and_hear(w, "Down", sentence("<Ray>my reply"))

        # The peer's close, heard in the log.
        since = self.reader.mark()
        peer.close_input()
        self.hear(notification("Connection Closed"), since=since)
        w.wait_for_status("Connection Closed")

    def test_client_says_each_status_with_the_reason_of_a_failure(self):
        w = self.open_window()
        port = free_tcp_port()
        peer = self.netcat_listening(port)
        since = self.reader.mark()
        self.connect(w, port)
        self.hear(notification("Connecting"), notification("Connected"),
                  notification(f"Connected with 127.0.0.1 port {port}"), since=since)
        w.wait_for_status("Connected")
        since = self.reader.mark()
        w.click("Command3")
        self.hear(notification("Connection Closed"), since=since)

        # Nothing listens on this port any more: the reason is said too.
        peer.stop()
        since = self.reader.mark()
        w.click("Command2")
        self.reader.wait_for(notification("Connecting"), since)
        self.reader.wait_for(notification("Connection refused"), since)

    def test_message_boxes_are_read_as_dialogs(self):
        for index, (name, prepare, bring_up, title, text) in enumerate(MESSAGE_BOXES):
            with self.subTest(box=name):
                w = self.open_window(f"box-{index}")
                prepare(w)
                since = self.reader.mark()
                bring_up(w)
                box = w.message_box()
                self.hear(f"alert {title}.", sentence(text), "OK push button.", since=since)
                box.press("Return")
                box.wait_gone()
                w.stop()

    def test_burst_of_lines_ends_in_a_few_announcements(self):
        w = self.open_window()
        port = free_tcp_port()
        self.listen(w, port)
        peer = self.netcat_connecting(port)
        w.select_tab(CHAT_TAB)
        w.click("Text6")
        since = self.reader.mark()
        newest = f"line {BURST_LINES - 1:05}"
        peer.send(b"".join(b"line %05d\n" % i for i in range(BURST_LINES)))
        end = self.reader.wait_for(lambda said: said.startswith("notification") and newest in said, since)
        announcements = [said for said in self.reader.utterances()[since:end] if said.startswith("notification")]
        self.assertLessEqual(len(announcements), MOST_BURST_ANNOUNCEMENTS, announcements)
        # The first lines, then how many came after them, so far and in all.
        counts = []
        for said in announcements:
            summary = BURST_SUMMARY.fullmatch(said)
            self.assertTrue(summary or LINE.fullmatch(said), said)
            counts.append(int(summary.group(1)) if summary else 1)
        self.assertLessEqual(max(counts), BURST_LINES, announcements)
        self.assertEqual(counts[1:], sorted(counts[1:]), announcements)
        self.assertTrue(announcements[-1].endswith(f"{newest}."), announcements)
        self.assertTrue(w.chat_log().endswith(newest + "\n"))
