"""The program's message boxes, seen on screen and answered with the keyboard."""

from chatwindow import CHAT_TAB
from e2ecase import DesktopTestCase
from polling import wait_until
from screen import extents

TITLE = "Kelvanto Chat"


def _send_unconnected(w):
    w.set_text("Text6", "")
    w.type_into("Text6", "unsent")
    w.press("Return")


# Each case: how the box is brought up in a fresh window w (a step to make
# ready, then the step that shows the box), what it says, whether it stays
# above the windows of all programs, and what holds once it is answered.
CASES = [
    ("empty server address",
     lambda w: w.set_text("Text4", ""),
     lambda w: w.click("Command2"),
     "Error", "You must enter something for an ip address", True,
     lambda test, w: test.assertEqual((w.status(), "enabled" in w.states("Text3")), ("", True))),
    ("close picture",
     lambda w: w.select_tab(CHAT_TAB),
     lambda w: w.click("Image3"),
     TITLE, "Your connection has been closed!", False,
     lambda test, w: test.assertEqual(w.status(), "Connection Closed")),
    ("send without a connection",
     lambda w: w.select_tab(CHAT_TAB),
     _send_unconnected,
     TITLE, "Not connected: nothing was sent.", False,
     lambda test, w: test.assertEqual((w.text("Text6"), w.chat_log()), ("unsent", ""))),
    ("listen port that is no number",
     lambda w: (w.click("Option2"), w.set_text("Text2", "abc")),
     lambda w: w.click("Command1"),
     TITLE, "abc is not a port number from 1 to 65535.", False,
     lambda test, w: test.assertEqual(w.status(), "")),
]


class MessageBoxTest(DesktopTestCase):
    def test_boxes_show_their_words_and_close_with_enter_or_escape(self):
        for index, (name, prepare, bring_up, title, text, above_all, afterwards) in enumerate(CASES):
            w = self.open_window(f"box-{index}")
            prepare(w)
            for key in ("Return", "Escape"):
                with self.subTest(box=name, key=key):
                    bring_up(w)
                    box = w.message_box()
                    self.assertEqual((box.title, box.texts, box.buttons), (title, [text], ["OK"]))
                    state = box.net_wm_state()
                    self.assertIn("_NET_WM_STATE_MODAL", state)
                    self.assertEqual("_NET_WM_STATE_ABOVE" in state, above_all, state)
                    box.press(key)
                    box.wait_gone()
                    # The keyboard reaches the window again.
                    wait_until(w.is_active, "the window to have the focus again")
                    afterwards(self, w)
            w.stop()

    def test_window_takes_no_clicks_while_a_box_is_up(self):
        w = self.open_window()
        w.set_text("Text4", "")
        w.click("Command2")
        box = w.message_box()
        # A click on Listen, where the box does not cover it.
        x, y, width, height = extents(w.control("Command1"))
        x, y = x + width // 2, y + height // 2
        box_x, box_y, box_width, box_height = self.desktop.frame_geometry(box.window_id)
        self.assertFalse(box_x <= x < box_x + box_width and box_y <= y < box_y + box_height)
        w.click_at(x, y)
        box.press("Return")
        box.wait_gone()
        # Events come in order: the click was handled before the key.
        self.assertEqual(w.status(), "")
        self.assertFalse(w.has_message_box())
