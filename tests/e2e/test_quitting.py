"""Ending the program while its text is still on its way: the window goes at
once, the text still arrives whole, and then the connection ends normally.
Asked once more to end while it delivers, it ends at once and resets the
connection, so that the peer sees the cut instead of a normal end."""

import os
import signal

from chatwindow import CHAT_TAB
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from polling import wait_until

# Lines longer than the system's buffers hold, so that most of them still
# waits in the program when it is told to end.
LINES = 6
LINE_CHARACTERS = 1000000


class QuittingTest(DesktopTestCase):
    def quit_during_a_large_send(self, quit):
        """The window is told to quit while netcat does not read; gives the
        window, netcat and what was sent, with the program still delivering."""
        w = self.open_window()
        port = free_tcp_port()
        self.listen(w, port)
        peer = self.netcat_connecting(port)
        # The listening copy keeps its status text; its description tells the link.
        wait_until(lambda: w.control("Label7").description.startswith("Status: Connected with")
                   and peer._running(), "netcat to connect")
        # netcat stops reading, as a suspended program does.
        os.kill(peer.process.pid, signal.SIGSTOP)
        self.addCleanup(lambda: peer.process.poll() is None and os.kill(peer.process.pid, signal.SIGCONT))

        w.select_tab(CHAT_TAB)
        expected = b""
        for i in range(LINES):
            body = chr(ord("a") + i) * LINE_CHARACTERS
            # The line goes in as an input method gives it, then Enter sends it.
            w.control("Text6").queryEditableText().setTextContents(body)
            wait_until(lambda: len(w.text("Text6")) == LINE_CHARACTERS, "the entry line to hold the line")
            w.click("Text6")
            w.press("Return")
            wait_until(lambda: w.text("Text6") == "", "the line to be sent")
            expected += b"<Guest>" + body.encode() + b"\r\n"

        quit(w)
        # The window is gone at once, while the program lives on to deliver.
        wait_until(lambda: w.process.poll() is not None or w._find_window() is None, "the window to go")
        self.assertIsNone(w.process.poll(), "the program ended before its text was delivered")
        return w, peer, expected

    def deliver_whole(self, quit):
        w, peer, expected = self.quit_during_a_large_send(quit)
        os.kill(peer.process.pid, signal.SIGCONT)
        peer.wait_for(expected, timeout=120)
        peer.wait_for_peer_close(timeout=60)
        w.process.wait(60)
        self.assertEqual(w.process.returncode, 0)

    def cut_by_a_signal_while_delivering(self, quit, signal_number):
        w, peer, expected = self.quit_during_a_large_send(quit)
        w.process.send_signal(signal_number)
        # The program takes the signal (it does not die of it) and ends.
        w.process.wait(60)
        self.assertGreaterEqual(w.process.returncode, 0, "the program died of the signal")

        # netcat reads what reached it, then the reset ends its connection.
        os.kill(peer.process.pid, signal.SIGCONT)
        self.assertEqual(peer.stream_end(timeout=120), "reset", "the peer saw a normal end of a cut stream")
        received = peer.received()
        self.assertLess(len(received), len(expected))
        self.assertTrue(expected.startswith(received), "the peer received other bytes than were sent")

    def test_closing_the_window_delivers_what_was_sent(self):
        self.deliver_whole(lambda w: w.press("alt+F4"))

    def test_sigterm_delivers_what_was_sent(self):
        self.deliver_whole(lambda w: w.process.send_signal(signal.SIGTERM))

    def test_sigint_delivers_what_was_sent(self):
        self.deliver_whole(lambda w: w.process.send_signal(signal.SIGINT))

    def test_sigterm_while_delivering_after_the_window_closed_cuts_the_rest(self):
        self.cut_by_a_signal_while_delivering(lambda w: w.press("alt+F4"), signal.SIGTERM)

    def test_second_sigint_while_delivering_cuts_the_rest(self):
        self.cut_by_a_signal_while_delivering(lambda w: w.process.send_signal(signal.SIGINT), signal.SIGINT)
