"""Peers that we did not write: OpenBSD netcat, its bytes kept exactly."""

import os
import socket
import subprocess
import threading

from polling import end_process, wait_until


# TCP states as /proc/net/tcp gives them.
LISTEN, CLOSE_WAIT, LAST_ACK, CLOSE = "0A", "08", "09", "07"


def _tcp_rows():
    """The fields of each TCP socket's row, IPv4 and IPv6."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as rows:
                next(rows)
                for row in rows:
                    yield row.split()
        except FileNotFoundError:
            continue


def _tcp_states():
    """Socket inode -> TCP state."""
    return {fields[9]: fields[3] for fields in _tcp_rows()}


def _socket_inodes(pid):
    inodes = set()
    fd_dir = f"/proc/{pid}/fd"
    try:
        for fd in os.listdir(fd_dir):
            target = os.readlink(os.path.join(fd_dir, fd))
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
    except OSError:
        pass
    return inodes


def free_tcp_port():
    """A port on 127.0.0.1 on which nothing listens right now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def is_listening(port):
    """Whether something listens on the TCP port, IPv4 or IPv6."""
    return any(fields[3] == LISTEN and int(fields[1].rsplit(":", 1)[1], 16) == port for fields in _tcp_rows())


class Netcat:
    """nc on the loopback: what it receives is kept byte for byte.

    -N makes it end its side of the connection when its input is closed, as
    a person ends netcat's input with Ctrl+D.
    """

    def __init__(self, desktop, args, name):
        self.process = desktop.spawn(["nc", "-N", *args], name, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        self._received = bytearray()
        self._ended = False
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    @classmethod
    def listening(cls, desktop, port):
        peer = cls(desktop, ["-l", "127.0.0.1", str(port)], f"nc-listen-{port}")
        wait_until(lambda: peer._running() and is_listening(port), f"nc to listen on port {port}")
        return peer

    @classmethod
    def connecting(cls, desktop, port, address="127.0.0.1"):
        return cls(desktop, [address, str(port)], f"nc-connect-{address}-{port}")

    def _running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"nc ended early with code {self.process.returncode}")
        return True

    def _read(self):
        while True:
            chunk = self.process.stdout.read1(65536)
            if not chunk:
                break
            with self._lock:
                self._received += chunk
        with self._lock:
            self._ended = True

    def received(self):
        with self._lock:
            return bytes(self._received)

    def wait_for(self, expected, timeout=30):
        """Waits until nc has received exactly these bytes, and no others."""
        wait_until(lambda: len(self.received()) >= len(expected),
                   f"nc to receive {expected!r} (it has {self.received()!r})", timeout=timeout)
        assert self.received() == expected, f"nc received {self.received()!r}, not {expected!r}"

    def send(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def close_input(self):
        """Ends what nc sends: with -N it closes its side of the connection."""
        self.process.stdin.close()

    def input_closed(self):
        return self.process.stdin.closed

    def wait_for_peer_close(self, timeout=30):
        """Waits until the other side has closed the connection."""
        wait_until(self._peer_closed, "nc to see the connection closed", timeout=timeout)

    def stream_end(self, timeout=30):
        """Waits until the other side has ended the connection; gives "reset" or "close".

        Its input still open, nc lives on after the other side's close: it
        can still send, its socket waits in CLOSE_WAIT. A reset, after which
        it can neither receive nor send, ends it once it has read what came.
        """
        assert not self.input_closed(), "with its input closed, nc would end at a close as well"

        def ended():
            if self.process.poll() is not None:
                with self._lock:
                    return "reset" if self._ended else None
            sockets = _socket_inodes(self.process.pid)
            states = [state for inode, state in _tcp_states().items() if inode in sockets]
            return "close" if states and all(state == CLOSE_WAIT for state in states) else None
        return wait_until(ended, "the other side to end nc's connection", timeout=timeout)

    def _peer_closed(self):
        # nc ends its output at the peer's close only once its own input has
        # ended too; the socket tells it at once: the peer's FIN has come.
        if self._ended or self.process.poll() is not None:
            return True
        sockets = _socket_inodes(self.process.pid)
        states = [state for inode, state in _tcp_states().items() if inode in sockets]
        return not states or all(state in (CLOSE_WAIT, LAST_ACK, CLOSE) for state in states)

    def wait_for_end(self, timeout=30):
        """Waits until nc has ended by itself; gives its exit status."""
        wait_until(lambda: self.process.poll() is not None, "nc to end", timeout=timeout)
        return self.process.returncode

    def stop(self):
        end_process(self.process)
