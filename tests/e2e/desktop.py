"""A private desktop for the end-to-end suite.

An X server (Xvfb) on a display of its own, a window manager (openbox), a
D-Bus session bus and the accessibility bus with its registry, as a screen
reader finds them on a real desktop; or, as a WaylandDesktop, a Wayland
compositor (weston, headless) in place of the X server and the window
manager. Every process started here is a child of this one, which is made
the subreaper of everything they start, so that stop() finds and ends them
all, also the ones that were daemonised.
"""

import ctypes
import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time

from polling import wait_until

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024

# What each tool is, for the message when one is missing: the Debian package.
# The buses and the peer, on either desktop:
BUS_TOOLS = {
    "dbus-daemon": "dbus-x11",
    "dbus-send": "dbus-x11",
    "/usr/libexec/at-spi-bus-launcher": "at-spi2-core",
    "/usr/libexec/at-spi2-registryd": "at-spi2-core",
    "nc": "netcat-openbsd",
}

REQUIRED_TOOLS = {
    **BUS_TOOLS,
    "Xvfb": "xvfb",
    "openbox": "openbox",
    "xdotool": "xdotool",
    "xmodmap": "x11-xserver-utils",
    "xprop": "x11-utils",
    "xwininfo": "x11-utils",
    "dbus-monitor": "dbus-x11",
    "/usr/bin/import": "imagemagick",
    "dunst": "dunst",
    "dunstctl": "dunst",
    "/usr/bin/orca": "orca",
}

# What the Wayland desktop needs beside the buses: the compositor, and Qt's
# platform plugin for Wayland.
WAYLAND_TOOLS = {
    **BUS_TOOLS,
    "weston": "weston",
    "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so": "qt6-wayland",
}

_libc = ctypes.CDLL(None, use_errno=True)


def missing_requirements(wayland=False, tools=None):
    """The Debian packages whose tools this suite (or the tools given) cannot find."""
    missing = set()
    for tool, package in (tools or (WAYLAND_TOOLS if wayland else REQUIRED_TOOLS)).items():
        found = glob.glob(tool) if tool.startswith("/") else shutil.which(tool)
        if not found:
            missing.add(package)
    try:
        import gi  # noqa: F401
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError):
        missing.add("python3-pyatspi")
    return sorted(missing)


def _die_with_parent():
    # A child that outlives a killed runner would hold the display or a port.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Desktop:
    # Where programs find the display.
    DISPLAY_VARIABLE = "DISPLAY"
    CAN_SHOOT_SCREEN = True

    def __init__(self, work_dir):
        self.work_dir = work_dir
        self.env = {}
        self._processes = []
        self._log_files = []
        self.display = None
        self.runtime_dir = None

    # ---- starting ----

    def start(self):
        self._start_environment()
        self._start_x_server()
        self._map_extra_letters()
        self._start_session_bus()
        self._start_window_manager()
        self._start_accessibility_bus()
        return self

    def _start_environment(self):
        _libc.prctl(PR_SET_CHILD_SUBREAPER, 1)
        # Sockets live here: a short path, since a socket's path is short.
        self.runtime_dir = tempfile.mkdtemp(prefix="kelvanto-e2e-")
        base = {key: value for key, value in os.environ.items()
                if not key.startswith(("QT_", "DBUS_", "AT_SPI", "XDG_", "WAYLAND", "DISPLAY", "XAUTHORITY"))}
        base["XDG_RUNTIME_DIR"] = self.runtime_dir
        base["HOME"] = os.environ.get("HOME", self.work_dir)
        self.env = base

    def _log(self, name):
        path = os.path.join(self.work_dir, f"{name}.log")
        count = 1
        while os.path.exists(path):
            count += 1
            path = os.path.join(self.work_dir, f"{name}-{count}.log")
        log = open(path, "wb")
        self._log_files.append(log)
        return log

    def spawn(self, args, name, env=None, **kwargs):
        """Starts a process of the desktop; it is ended by stop()."""
        log = None if "stdout" in kwargs else self._log(name)
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", subprocess.STDOUT)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(args, env=env or self.env, preexec_fn=_die_with_parent, **kwargs)
        # Where what it printed goes, when it went to a log of its own.
        process.log_path = log.name if log else None
        self._processes.append(process)
        return process

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        self.x_server = self.spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
             "-nolisten", "tcp", "-noreset", "+extension", "XTEST"],
            "xvfb", pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 60
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.x_server.poll() is not None:
                    raise RuntimeError("Xvfb did not tell its display number; see xvfb.log")
                chunk = pipe.read(16)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it had a display; see xvfb.log")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
        wait_until(lambda: self.run(["xprop", "-root", "-len", "1"], check=False).returncode == 0,
                   "the X server to answer")

    # Letters the tests type that the server's US keyboard lacks, and a
    # compose key. Put on spare keys before anything runs, as a user's own
    # layout would have them: otherwise xdotool maps each one on the fly, and
    # the first key press after such a change of the map is sometimes lost.
    EXTRA_LETTERS = [("udiaeresis", "Udiaeresis"), ("odiaeresis", "Odiaeresis"),
                     ("adiaeresis", "Adiaeresis"), ("ssharp", "ssharp"),
                     ("ccedilla", "Ccedilla"), ("eacute", "Eacute"), ("egrave", "Egrave"),
                     ("Multi_key", "Multi_key")]

    def _map_extra_letters(self):
        table = self.run(["xmodmap", "-pke"]).stdout
        spare = [int(line.split()[1]) for line in table.splitlines()
                 if line.startswith("keycode") and line.split("=", 1)[1].strip() == ""]
        spare = [code for code in spare if code > 8][-len(self.EXTRA_LETTERS):]
        if len(spare) < len(self.EXTRA_LETTERS):
            raise RuntimeError("the X server's keyboard map has no spare keys for the extra letters")
        expressions = []
        for code, (lower, upper) in zip(spare, self.EXTRA_LETTERS):
            expressions += ["-e", f"keycode {code} = {lower} {upper}"]
        self.run(["xmodmap", *expressions])

    # The session bus of this desktop starts no service by itself: each one
    # a test needs (a notification daemon) it starts, and the others are
    # simply not there, whatever this machine has installed.
    SESSION_BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:dir={runtime_dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

    def _start_session_bus(self):
        config = os.path.join(self.runtime_dir, "session-bus.conf")
        with open(config, "w") as out:
            out.write(self.SESSION_BUS_CONFIG.format(runtime_dir=self.runtime_dir))
        self.session_bus = self.spawn(
            ["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile", "--print-address=1"],
            "dbus-session", stdout=subprocess.PIPE, stderr=self._log("dbus-session"))
        address = self.session_bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("the D-Bus session bus gave no address; see dbus-session.log")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_window_manager(self):
        self.window_manager = self.spawn(["openbox", "--sm-disable"], "openbox")
        wait_until(self._window_manager_ready, "openbox to manage the screen")

    def _window_manager_ready(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
        return "window id #" in out

    def _start_accessibility_bus(self):
        # The launcher stores "accessibility on" in the desktop settings when a
        # screen reader turns it on: in memory here, not in the user's own.
        self.accessibility_bus = self.spawn(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi-bus-launcher",
            env=dict(self.env, GSETTINGS_BACKEND="memory"))
        wait_until(lambda: self._has_owner(None, "org.a11y.Bus"), "the accessibility bus launcher")
        address = wait_until(self._accessibility_bus_address, "the accessibility bus")
        # Kept out of the environment: programs find the bus through the
        # session bus, as on a desktop. (Qt 6.4 reads AT_SPI_BUS_ADDRESS too,
        # but then never registers its windows with the registry.)
        self.accessibility_bus_address = address
        self.registry = self.spawn(
            ["/usr/libexec/at-spi2-registryd"], "at-spi2-registryd")
        wait_until(lambda: self._has_owner(address, "org.a11y.atspi.Registry"), "the accessibility registry")
        # The reader (this process, through pyatspi) finds the buses as a
        # screen reader does; pyatspi must be imported only after this.
        for key in (self.DISPLAY_VARIABLE, "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = self.env[key]

    def _accessibility_bus_address(self):
        out = self.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"], check=False).stdout.strip()
        return out if out.startswith("unix:") else None

    def has_owner(self, name):
        """Whether a name on the session bus has an owner."""
        return self._has_owner(None, name)

    def _has_owner(self, bus_address, name):
        bus = f"--bus={bus_address}" if bus_address else "--session"
        result = self.run(["dbus-send", bus, "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                          check=False)
        if result.returncode != 0:
            raise RuntimeError(result.stderr.strip())
        return "boolean true" in result.stdout

    # ---- using ----

    def run(self, args, check=True, timeout=60, **kwargs):
        """Runs a short command against this desktop and gives its result."""
        return subprocess.run(args, env=self.env, check=check, timeout=timeout, capture_output=True,
                              text=True, stdin=subprocess.DEVNULL, **kwargs)

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def move_pointer(self, x, y):
        """Moves the mouse pointer and waits until it is there."""
        where = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        # xdotool's --sync waits long for a move that is no move at all.
        if (int(where["X"]), int(where["Y"])) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def screenshot(self, window_id, path):
        """Saves what the screen shows of one window, its frame included."""
        self.run(["/usr/bin/import", "-window", "root", "-crop", self.frame_crop(window_id), "+repage",
                  path])
        return path

    def frame_crop(self, window_id):
        frame = self.frame_geometry(window_id)
        return f"{frame[2]}x{frame[3]}+{frame[0]}+{frame[1]}"

    def frame_geometry(self, window_id):
        """(x, y, width, height) on the screen of the window with its frame."""
        x, y, width, height = self.client_geometry(window_id)
        left, right, top, bottom = self.frame_extents(window_id)
        return x - left, y - top, width + left + right, height + top + bottom

    def client_geometry(self, window_id):
        out = self.run(["xwininfo", "-id", str(window_id)]).stdout
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def frame_extents(self, window_id):
        """(left, right, top, bottom) that the window manager adds."""
        out = self.run(["xprop", "-id", str(window_id), "_NET_FRAME_EXTENTS"]).stdout
        if "=" not in out:
            return 0, 0, 0, 0
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def is_active(self, window_id):
        """Whether the window is the active one and has the keyboard focus.

        Both are asked: the window manager may leave a gone window's id as
        the active one, and the X server gives ids out again.
        """
        active = self.run(["xdotool", "getactivewindow"], check=False).stdout.strip()
        focus = self.run(["xdotool", "getwindowfocus"], check=False).stdout.strip()
        return active == focus == str(window_id)

    def managed_windows(self):
        """The ids of the windows that the window manager manages, as decimal texts."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST"]).stdout
        if "#" not in out:
            return []
        return [str(int(w, 16)) for w in out.split("#", 1)[1].replace(",", " ").split()]

    def window_property(self, window_id, name):
        """The text xprop gives for one property, after its "=" or ":"."""
        out = self.run(["xprop", "-id", str(window_id), name]).stdout.strip()
        if "not found" in out or "no such atom" in out:
            return None
        return out

    # ---- stopping ----

    def stop(self):
        """Ends every process of the desktop and what they started."""
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
        deadline = time.monotonic() + 5
        for process in self._processes:
            try:
                process.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                process.kill()
        kill_descendants()
        for process in self._processes:
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                pass
        for log in self._log_files:
            log.close()
        self._processes.clear()
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None


class WaylandDesktop(Desktop):
    """The same buses on a Wayland compositor: weston with its headless backend.

    There is no X server, so no xdotool and no window geometry from outside:
    programs are driven through the accessibility tree alone.
    """

    DISPLAY_VARIABLE = "WAYLAND_DISPLAY"
    CAN_SHOOT_SCREEN = False
    SOCKET = "wayland-e2e"

    def start(self):
        self._start_environment()
        self._start_compositor()
        self._start_session_bus()
        self._start_accessibility_bus()
        return self

    def _start_compositor(self):
        self.compositor = self.spawn(
            ["weston", "--backend=headless-backend.so", f"--socket={self.SOCKET}", "--idle-time=0",
             f"--width={SCREEN_WIDTH}", f"--height={SCREEN_HEIGHT}", "--no-config"], "weston")
        socket_path = os.path.join(self.runtime_dir, self.SOCKET)

        def listening():
            if self.compositor.poll() is not None:
                raise RuntimeError("weston ended before it had a socket; see weston.log")
            return os.path.exists(socket_path)
        wait_until(listening, "weston to open its Wayland socket")
        self.display = self.SOCKET
        self.env["WAYLAND_DISPLAY"] = self.SOCKET
        os.environ.pop("DISPLAY", None)


def _descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def kill_descendants():
    """Kills every process below this one, reaping those that were ours."""
    for _ in range(10):
        pids = _descendants(os.getpid())
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        # Orphans adopted by this subreaper are reaped here.
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                break
        time.sleep(0.1)
