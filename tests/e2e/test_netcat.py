"""The program chatting with plain netcat, byte for byte, in both roles."""

from chatwindow import CHAT_TAB, CONNECTION_TAB
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from screen import extents


class NetcatTest(DesktopTestCase):
    def setUp(self):
        self.port = free_tcp_port()
        self.window = self.open_window()

    def connect_to_netcat(self, screen_name=None):
        """The window connects to a listening netcat, which gets the greeting."""
        peer = self.netcat_listening(self.port)
        self.connect(self.window, self.port, screen_name=screen_name)
        self.window.wait_for_status("Connected")
        peer.wait_for(b"USER")
        return peer

    def test_program_as_server_with_netcat_as_client(self):
        w = self.window
        self.listen(w, self.port, screen_name="Sam")
        peer = self.netcat_connecting(self.port)
        w.select_tab(CHAT_TAB)
        # netcat on Linux ends its lines with LF alone; it shows as it came.
        peer.send("hello from netcat\nGrüße, ça va?\n".encode())
        w.wait_for_chat_log("hello from netcat\nGrüße, ça va?\n")

        self.say(w, "hi netcat, grüß dich")
        line = "<Sam>hi netcat, grüß dich\r\n".encode()
        peer.wait_for(line)
        w.choose_emoticon("Yelling")
        peer.wait_for(line + b"<Sam>>:o\r\n")
        w.choose_emoticon("Confused")
        peer.wait_for(line + b"<Sam>>:o\r\n<Sam>:\\\r\n")
        w.wait_for_chat_log("hello from netcat\nGrüße, ça va?\n<Sam>hi netcat, grüß dich\n<USER>>:o\n<USER>:\\\n")
        self.assertEqual(w.status(), f"Listening for a connection on port {self.port}")

        # netcat's input ends (Ctrl+D): it closes its side.
        peer.close_input()
        w.select_tab(CONNECTION_TAB)
        w.wait_for_status("Connection Closed")
        self.assertNotIn("enabled", w.states("Text3"))

    def test_program_as_client_with_netcat_listening(self):
        w = self.window
        peer = self.connect_to_netcat("Cleo")

        w.select_tab(CHAT_TAB)
        self.say(w, "hello")
        w.click("Text6")
        w.type_into("Text6", "with the picture")
        w.click("Image2")
        w.choose_emoticon("Smile")
        sent = b"USER<Cleo>hello\r\n<Cleo>with the picture\r\n<Cleo>:)\r\n"
        peer.wait_for(sent)
        peer.send(b"line one\r\nline two\n")
        w.wait_for_chat_log("<Cleo>hello\n<Cleo>with the picture\n<Cleo>:)\nline one\nline two\n")

        # The Close button ends the connection: netcat sees the end of it,
        # and got nothing more than what was sent.
        w.select_tab(CONNECTION_TAB)
        w.click("Command3")
        w.wait_for_status("Connection Closed")
        peer.wait_for_peer_close()
        self.assertEqual(peer.received(), sent)
        self.assertIn("enabled", w.states("Text3"))

    def test_double_click_on_the_send_picture_sends_one_line(self):
        w = self.window
        peer = self.connect_to_netcat("Cleo")
        w.select_tab(CHAT_TAB)
        w.click("Text6")
        w.type_into("Text6", "only once")
        w.activate()
        x, y, width, height = extents(w.control("Image2"))
        self.desktop.move_pointer(x + width // 2, y + height // 2)
        self.desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        self.wait_for_text(w, "Text6", "")
        # No empty line after it: the next line sent comes right behind it.
        self.say(w, "next")
        peer.wait_for(b"USER<Cleo>only once\r\n<Cleo>next\r\n")
        w.wait_for_chat_log("<Cleo>only once\n<Cleo>next\n")

    def test_netcat_that_ends_shows_as_the_peer_closing(self):
        w = self.window
        peer = self.connect_to_netcat()
        peer.stop()
        w.wait_for_status("Connection Closed")
        self.assertNotIn("enabled", w.states("Text3"))
