#!/usr/bin/python3
"""Runs a test on an X server of its own.

    on_x_server.py COMMAND [ARGUMENT ...]

Starts Xvfb on a display that it picks itself (so runs side by side never
meet), runs COMMAND there with Qt's X platform, ends the server, and exits
with COMMAND's status. For what offscreen windows cannot do: a drag and drop
goes through the window system.
"""

import os
import subprocess
import sys
import tempfile


def start_x_server():
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        sys.exit("Xvfb is missing (Debian package: xvfb)")
    os.close(write_end)
    # Xvfb writes its display number once it is ready, or ends.
    with os.fdopen(read_end, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        server.wait()
        sys.exit(f"Xvfb ended (status {server.returncode}) before it had a display")
    return server, ":" + number.decode()


def main():
    server, display = start_x_server()
    try:
        with tempfile.TemporaryDirectory(prefix="kelvanto-x-") as runtime:
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
            env.pop("WAYLAND_DISPLAY", None)
            return subprocess.run(sys.argv[1:], env=env, check=False).returncode
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
