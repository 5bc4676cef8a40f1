"""The window as a screen reader and a keyboard user meet it."""

import pyatspi

from chatwindow import CHAT_TAB, CONNECTION_TAB, CONTROLS
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from polling import wait_until
from screen import action_names, do_action, states, walk

# Tool tips, which a screen reader reads as the control's description.
DESCRIPTIONS = {
    "Text3": "Enter a screen name to use in chat",
    "Text4": "Enter the IP Adress of the server you want to connect to",
    "Text6": "Enter textt to send to chat",
    "Image2": "Send text to chat",
    "Image3": "Close connection",
    "Image4": "",
}
CONNECTION_CONTROLS = ["Frame1", "Frame2", "Frame3", "Label1", "Label2", "Label3", "Label4", "Label5",
                       "Label6", "Label7", "Option1", "Option2", "Text1", "Text2", "Text3", "Text4",
                       "Command1", "Command2", "Command3"]
CHAT_CONTROLS = ["Frame4", "Text5", "Text6", "Image2", "Image3", "Image4"]


class AccessibilityTest(DesktopTestCase):
    def setUp(self):
        self.window = self.open_window()
        wait_until(lambda: self.window.focused_control() == "SSTab1", "the focus on the tab strip")

    def test_every_control_is_reachable_and_named_as_designed(self):
        w = self.window
        for name in CONTROLS:
            with self.subTest(control=name):
                w.control(name)  # exactly one accessible of that role and name
        names = [accessible.name for accessible in walk(w.form)]
        self.assertFalse([n for n in names if "&" in n], "captions are read without their access key mark")
        self.assertEqual([tab.name for tab in walk(w.control("SSTab1")) if tab.getRole() == pyatspi.ROLE_PAGE_TAB],
                         [CONNECTION_TAB, CHAT_TAB])
        for name, description in DESCRIPTIONS.items():
            self.assertEqual(w.control(name).description, description, name)
        # The status line is read by its text, and says what it is.
        status = w.control("Label7")
        self.assertEqual((status.name, status.description), ("", "Status"))
        # The pictures that take clicks can be pressed by a screen reader.
        for picture in ("Image2", "Image3", "Image4"):
            self.assertIn("Press", action_names(w.control(picture)), picture)
        # On each tab, its controls are on screen; the echo name never is.
        for tab, shown in ((CONNECTION_TAB, CONNECTION_CONTROLS), (CHAT_TAB, CHAT_CONTROLS)):
            w.select_tab(tab)
            for name in shown:
                self.assertIn("showing", w.states(name), f"{name} on {tab}")
            echo = [a for a in walk(w.form) if a.getRole() == pyatspi.ROLE_TEXT and w.design_name(a) is None]
            self.assertEqual(len(echo), 1, "the hidden echo name box")
            self.assertNotIn("showing", states(echo[0]))

    def test_status_line_and_chat_log_are_read_out(self):
        w = self.window
        port = free_tcp_port()
        self.listen(w, port, screen_name="Ray")
        status = w.control("Label7")
        self.assertEqual((status.name, status.description),
                         (f"Listening for a connection on port {port}", "Status"))
        peer = self.netcat_connecting(port)
        peer.send(b"first line\r\nsecond line\n")
        # Readable while the Chat tab is not even on show.
        w.wait_for_chat_log("first line\nsecond line\n")
        w.select_tab(CHAT_TAB)
        self.say(w, "my answer")
        w.wait_for_chat_log("first line\nsecond line\n<Ray>my answer\n")
        log = w.control("Text5").queryText()
        self.assertEqual(log.caretOffset, log.characterCount, "the caret stands after the newest text")

    # The controls the Tab key visits, in order, from the tab strip round to it.
    TAB_ORDERS = [
        ("client role", None, CONNECTION_TAB,
         ["SSTab1", "Option1", "Text1", "Text3", "Command1", "Command2", "Text4", "Command3"]),
        ("server role", "Option2", CONNECTION_TAB,
         ["SSTab1", "Option2", "Text2", "Text3", "Command1", "Command2", "Text4", "Command3"]),
        ("chat tab", None, CHAT_TAB, ["SSTab1", "Text5", "Text6"]),
    ]

    def test_tab_key_visits_the_controls_in_the_designed_order(self):
        w = self.window
        for name, role_button, tab, order in self.TAB_ORDERS:
            with self.subTest(case=name):
                if role_button:
                    w.click(role_button)
                self.focus_tab_strip()
                if w.current_tab() != tab:
                    w.press("Right" if tab == CHAT_TAB else "Left")
                    wait_until(lambda: w.current_tab() == tab, f"the {tab} tab by the arrow key")
                visited = [w.focused_control()]
                for _ in order:
                    before = visited[-1]
                    w.press("Tab")
                    visited.append(wait_until(lambda: (f := w.focused_control()) != before and f,
                                              "the focus to move on"))
                self.assertEqual(visited, order + ["SSTab1"])

    def focus_tab_strip(self):
        w = self.window
        for _ in range(12):
            if w.focused_control() == "SSTab1":
                return
            before = w.focused_control()
            w.press("shift+Tab")
            wait_until(lambda: w.focused_control() != before, "the focus to move back")
        self.fail("shift+Tab never reached the tab strip")

    def test_whole_chat_with_the_keyboard_alone(self):
        w = self.window
        port = free_tcp_port()
        # The role by the arrow key, the port and the name typed, Alt+L.
        w.press("Tab")
        wait_until(lambda: w.focused_control() == "Option1", "the focus on Client")
        w.press("Right")
        wait_until(lambda: "checked" in w.states("Option2") and "enabled" in w.states("Text2"),
                   "Server chosen by the arrow key")
        w.press("Tab")
        wait_until(lambda: w.focused_control() == "Text2", "the focus on the listen port")
        w.press("ctrl+a", "BackSpace")
        w.type_into("Text2", str(port))
        w.press("Tab")
        wait_until(lambda: w.focused_control() == "Text3", "the focus on the screen name")
        w.press("ctrl+a", "BackSpace")
        w.type_into("Text3", "Kay")
        w.press("alt+l")
        w.wait_for_status(f"Listening for a connection on port {port}")

        peer = self.netcat_connecting(port)
        peer.send(b"hello keyboard\n")
        w.wait_for_chat_log("hello keyboard\n")

        # To the Chat tab and its log, which keys cannot change.
        self.focus_tab_strip()
        w.press("Right")
        wait_until(lambda: w.current_tab() == CHAT_TAB, "the Chat tab by the arrow key")
        w.press("Tab")
        wait_until(lambda: w.focused_control() == "Text5", "the focus on the chat log")
        w.type("typed into the log")
        # Alt+L reaches no hidden Listen button: the chat goes on below.
        w.press("alt+l")
        w.press("Tab")
        wait_until(lambda: w.focused_control() == "Text6", "the focus on the entry line")
        w.type_into("Text6", "typed, sent with Enter")
        w.press("Return")
        peer.wait_for(b"<Kay>typed, sent with Enter\r\n")
        self.assertEqual(w.chat_log(), "hello keyboard\n<Kay>typed, sent with Enter\n")

        # The emoticon picture, pressed as a screen reader does; the entry
        # chosen in the menu with the arrow keys.
        self.screen.forget_popups(w.pid)
        do_action(w.control("Image4"), "Press")
        menu = wait_until(lambda: self.screen.showing_popup(w.pid), "the emoticon menu")
        for _ in range(6):
            w.desktop.xdotool("key", "Down")
            if wait_until(lambda: self.highlighted_entry(menu), "an entry to be highlighted") == "Cool":
                break
        self.assertEqual(self.highlighted_entry(menu), "Cool")
        w.desktop.xdotool("key", "Return")
        peer.wait_for(b"<Kay>typed, sent with Enter\r\n<Kay>8)\r\n")

        # Back to Connection Setup; Alt+C is shared by Connect and Close, so
        # it moves the focus between them and clicks neither; Space clicks.
        self.focus_tab_strip()
        w.press("Left")
        wait_until(lambda: w.current_tab() == CONNECTION_TAB, "the Connection Setup tab by the arrow key")
        seen = set()
        for _ in range(3):
            before = w.focused_control()
            w.press("alt+c")
            seen.add(wait_until(lambda: (f := w.focused_control()) != before and f, "Alt+C to move the focus"))
            if seen == {"Command2", "Command3"}:
                break
        self.assertEqual(seen, {"Command2", "Command3"})
        self.assertEqual(w.status(), f"Listening for a connection on port {port}")
        if w.focused_control() != "Command3":
            w.press("alt+c")
            wait_until(lambda: w.focused_control() == "Command3", "the focus on Close")
        w.press("space")
        w.wait_for_status("Connection Closed")
        peer.wait_for_peer_close()

    def highlighted_entry(self, menu):
        for entry in walk(menu):
            if entry.getRole() == pyatspi.ROLE_MENU_ITEM:
                entry.clear_cache()
                if {"focused", "selected"} & states(entry):
                    return entry.name
        return None
