"""Two copies of the program, in two processes, chatting on one desktop."""

import os

from chatwindow import CHAT_TAB, CONNECTION_TAB
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from polling import wait_until

# The six entries of the emoticon menu and the code each one sends.
EMOTICONS = [("Smile", ":)"), ("Frown", ":("), ("Laughing", ":D"),
             ("Yelling", ">:o"), ("Confused", ":\\"), ("Cool", "8)")]


class TwoWindowsTest(DesktopTestCase):
    def setUp(self):
        self.port = free_tcp_port()
        self.server = self.open_window("server")
        self.client = self.open_window("client")

    def link(self):
        """Sam listens, Cleo connects; both end up on the Chat tab."""
        self.listen(self.server, self.port, screen_name="Sam")
        self.connect(self.client, self.port, screen_name="Cleo")
        self.client.wait_for_status("Connected")
        self.server.select_tab(CHAT_TAB)
        self.server.wait_for_chat_log("USER")
        self.assertEqual(self.server.status(), f"Listening for a connection on port {self.port}")

    def test_lines_and_all_six_emoticons_cross_both_ways(self):
        self.link()
        server_log, client_log = "USER", ""
        self.client.select_tab(CHAT_TAB)

        def both_read():
            self.server.wait_for_chat_log(server_log)
            self.client.wait_for_chat_log(client_log)

        self.say(self.client, "hello Sam")
        server_log += "<Cleo>hello Sam\n"
        client_log += "<Cleo>hello Sam\n"
        both_read()
        self.say(self.server, "hi Cleo, how are you?")
        server_log += "<Sam>hi Cleo, how are you?\n"
        client_log += "<Sam>hi Cleo, how are you?\n"
        both_read()

        # The send picture: the peer sees the screen name; the side that
        # only listened writes "USER" into its own copy.
        self.server.click("Text6")
        self.server.type_into("Text6", "sent with the picture")
        self.server.click("Image2")
        server_log += "<USER>sent with the picture\n"
        client_log += "<Sam>sent with the picture\n"
        both_read()
        self.assertEqual(self.server.text("Text6"), "")

        for caption, code in EMOTICONS:
            with self.subTest(emoticon=caption):
                self.server.choose_emoticon(caption)
                server_log += f"<USER>{code}\n"
                client_log += f"<Sam>{code}\n"
                both_read()
                self.client.choose_emoticon(caption)
                server_log += f"<Cleo>{code}\n"
                client_log += f"<Cleo>{code}\n"
                both_read()

        self.say(self.client, "all six, bye")
        server_log += "<Cleo>all six, bye\n"
        client_log += "<Cleo>all six, bye\n"
        both_read()
        self.take_screenshots()

    def take_screenshots(self):
        """The client's two tabs, as the README shows them."""
        chat = self.client.screenshot(self.output_path("screenshots", "chat.png"))
        self.client.select_tab(CONNECTION_TAB)
        wait_until(lambda: "showing" in self.client.states("Label7"), "the status line to show")
        setup = self.client.screenshot(self.output_path("screenshots", "connection-setup.png"))
        for path in (chat, setup):
            self.assertTrue(os.path.getsize(path) > 1000, path)

    def test_close_button_of_the_client_closes_the_chat_on_both_sides(self):
        self.link()
        self.client.click("Command3")
        self.client.wait_for_status("Connection Closed")
        self.assertIn("enabled", self.client.states("Text3"))
        self.server.select_tab(CONNECTION_TAB)
        self.server.wait_for_status("Connection Closed")
        # The peer's close unlocks nothing.
        self.assertNotIn("enabled", self.server.states("Text3"))

    def test_close_picture_of_the_server_closes_the_chat_on_both_sides(self):
        self.link()
        self.server.click("Image3")
        box = self.server.message_box()
        self.assertEqual((box.title, box.texts), ("Kelvanto Chat", ["Your connection has been closed!"]))
        box.press("Return")
        box.wait_gone()
        self.client.wait_for_status("Connection Closed")
        self.server.select_tab(CONNECTION_TAB)
        self.assertEqual(self.server.status(), "Connection Closed")
        self.assertIn("enabled", self.server.states("Text3"))

    def test_closing_a_window_ends_its_program_and_the_chat(self):
        self.link()
        self.client.close()
        self.assertEqual(self.client.process.returncode, 0)
        self.server.select_tab(CONNECTION_TAB)
        self.server.wait_for_status("Connection Closed")

    def test_server_takes_a_new_client_after_listening_again(self):
        self.link()
        self.client.click("Command3")
        self.server.select_tab(CONNECTION_TAB)
        self.server.wait_for_status("Connection Closed")
        self.server.click("Command1")
        self.server.wait_for_status(f"Listening for a connection on port {self.port}")
        self.client.click("Command2")
        self.client.wait_for_status("Connected")
        # The earlier text stays; the new greeting follows it.
        self.server.wait_for_chat_log("USERUSER")
