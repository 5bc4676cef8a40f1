"""Two copies of the program on a Wayland compositor, chatting.

Run on the WaylandDesktop (run_e2e.py --wayland): weston with its headless
backend, Qt's wayland platform, everything read and driven through the
accessibility tree.
"""

from chatwindow import CHAT_TAB, CONNECTION_TAB
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from waylandwindow import WaylandChatWindow


class WaylandTwoWindowsTest(DesktopTestCase):
    def open_wayland_window(self, label, **kwargs):
        window = WaylandChatWindow(self.desktop, self.screen, self.binary, label, **kwargs)
        self.addCleanup(window.stop)
        return window

    def test_two_windows_link_chat_both_ways_and_close(self):
        port = free_tcp_port()
        # One finds the platform in the environment, the other is given
        # Qt's own option on its command line.
        server = self.open_wayland_window("server", env={"QT_QPA_PLATFORM": "wayland"})
        client = self.open_wayland_window("client", args=["-platform", "wayland"])

        self.listen(server, port, screen_name="Sam")
        self.connect(client, port, screen_name="Cleo")
        client.wait_for_status("Connected")
        server.select_tab(CHAT_TAB)
        server.wait_for_chat_log("USER")
        client.select_tab(CHAT_TAB)

        # The send picture sends the entry line: the peer sees the screen
        # name, the side that only listened writes "USER" into its own copy.
        client.set_text("Text6", "hello Sam, über Wayland")
        client.click("Image2")
        server.wait_for_chat_log("USER<Cleo>hello Sam, über Wayland\n")
        client.wait_for_chat_log("<Cleo>hello Sam, über Wayland\n")
        self.wait_for_text(client, "Text6", "")

        server.set_text("Text6", "hi Cleo")
        server.click("Image2")
        client.wait_for_chat_log("<Cleo>hello Sam, über Wayland\n<Sam>hi Cleo\n")
        server.wait_for_chat_log("USER<Cleo>hello Sam, über Wayland\n<USER>hi Cleo\n")

        client.close()
        self.assertEqual(client.process.returncode, 0)
        server.select_tab(CONNECTION_TAB)
        server.wait_for_status("Connection Closed")
