"""The window in each language it speaks, as a screen reader reads it."""

from catalog import languages
from chatwindow import CHAT_TAB, CONNECTION_TAB, CONTROLS
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from screen import extents, walk

import pyatspi

# The controls whose tool tips a screen reader reads as their description.
TOOL_TIPS = {
    "Text3": "Enter a screen name to use in chat",
    "Text4": "Enter the IP Adress of the server you want to connect to",
    "Text6": "Enter textt to send to chat",
    "Image2": "Send text to chat",
    "Image3": "Close connection",
}


class LanguagesTest(DesktopTestCase):
    def test_window_reads_in_the_users_language(self):
        for language in languages():
            with self.subTest(language=language):
                w = self.open_window(language, language=language)
                words = w.words
                # Each control is found by its name in this language, and by nothing else.
                for name in CONTROLS:
                    w.control(name)
                tabs = [tab.name for tab in walk(w.control("SSTab1")) if tab.getRole() == pyatspi.ROLE_PAGE_TAB]
                self.assertEqual(tabs, [words.caption(CONNECTION_TAB), words.caption(CHAT_TAB)])
                for name, tip in TOOL_TIPS.items():
                    self.assertEqual(w.control(name).description, words.tr("Form1", tip), name)
                self.assertEqual(w.control("Label7").description, words.tr("Form1", "Status"))

                # An error box: the program's words, and Qt's on its button.
                w.set_text("Text4", "")
                w.click("Command2")
                box = w.message_box()
                self.assertEqual((box.title, box.texts, box.buttons),
                                 (words.tr("ConnectionControl", "Error"),
                                  [words.tr("ConnectionControl", "You must enter something for an ip address")],
                                  [words.qt("QPlatformTheme", "OK")]))
                box.press("Return")
                box.wait_gone()
                self.listen(w, free_tcp_port())

                # A right-to-left language reads the designed row of buttons from the right.
                right_to_left = words.tr("QGuiApplication", "QT_LAYOUT_DIRECTION") == "RTL"
                lefts = [extents(w.control(name))[0] for name in ("Command2", "Command1", "Command3")]
                self.assertEqual(lefts, sorted(lefts, reverse=right_to_left), "Connect, Listen, Close")
                first, second = (extents(w.control("tab " + tab))[0] for tab in tabs)
                self.assertEqual(first > second, right_to_left, "the tabs")
                w.screenshot(self.output_path("languages", f"{language}.png"))
                w.stop()

    def test_netcat_reads_the_wire_unchanged_from_a_window_in_japanese(self):
        w = self.open_window("ja", language="ja")
        port = free_tcp_port()
        peer = self.netcat_listening(port)
        self.connect(w, port)
        w.wait_for_status(w.words.tr("ConnectionControl", "Connected"))
        peer.wait_for(b"USER")
        w.select_tab(w.words.caption(CHAT_TAB))
        self.say(w, "konnichiwa")
        w.choose_emoticon(w.words.caption("Smile"))
        peer.wait_for(b"USER<Guest>konnichiwa\r\n<Guest>:)\r\n")
        w.wait_for_chat_log("<Guest>konnichiwa\n<Guest>:)\n")
