"""A copy that its command line holds to one listen address, with netcat as its clients."""

from e2ecase import DesktopTestCase
from peers import free_tcp_port


class ListenAddressTest(DesktopTestCase):
    def test_copy_held_to_127_0_0_1_takes_no_client_on_another_address(self):
        port = free_tcp_port()
        w = self.open_window(args=["--listen-address", "127.0.0.1"])
        self.listen(w, port, screen_name="Sam")

        # 127.0.0.2 is this machine's too, but not the address it listens on.
        outsider = self.netcat_connecting(port, address="127.0.0.2")
        self.assertEqual(outsider.wait_for_end(), 1)  # nc's status when it cannot connect
        self.assertEqual(outsider.received(), b"")

        # The window goes on listening, and takes the client on 127.0.0.1.
        peer = self.netcat_connecting(port)
        peer.send(b"through the tunnel\n")
        w.wait_for_chat_log("through the tunnel\n")
        self.assertEqual(w.status(), f"Listening for a connection on port {port}")
