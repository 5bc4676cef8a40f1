"""The desktops most users have, started headless for the end-to-end suite.

GNOME Shell (mutter) and KWin, each a Wayland compositor with its Xwayland,
its own notification server and a way for a test to ask it what it shows:
GNOME Shell's Eval in unsafe mode, and a KWin script that calls the test
back over the session bus.

A desktop like this takes the first free X display from :0 and owns names
on the system bus, so the whole run goes into private mount, network and PID
namespaces first (enter_private_world): a /tmp, /run/dbus and loopback of its
own, no logind, and every process it started ended with it. Where the
kernel refuses the namespaces (a container), the run skips with the reason.
"""

import glob
import html
import json
import os
import shutil
import subprocess
import sys

from gi.repository import Gio, GLib

import desktop as desktop_module
import kwin_pointer
from polling import WaitTimeout, wait_until

# CTest's SKIP_RETURN_CODE for the desktop runs.
SKIPPED = 77
_INSIDE = "KELVANTO_E2E_PRIVATE_WORLD"

# The packages each desktop needs beside the buses, as `make test-desktops` installs them.
_SESSION_TOOLS = {
    **desktop_module.BUS_TOOLS,
    "Xwayland": "xwayland",
    "xdotool": "xdotool",
    "xmessage": "x11-utils",
    "unshare": "util-linux",
    "ip": "iproute2",
}
GNOME_TOOLS = {**_SESSION_TOOLS, "gnome-shell": "gnome-shell", "gjs": "gjs"}
KWIN_TOOLS = {**_SESSION_TOOLS, "kwin_wayland": "kwin-wayland", "plasmawindowed": "plasma-workspace",
              "plasmashell": "plasma-workspace", "kbuildsycoca5": "libkf5service-bin",
              "/usr/lib/*/libexec/kactivitymanagerd": "kactivitymanagerd",
              "/usr/share/plasma/shells/org.kde.plasma.desktop/metadata.json": "plasma-desktop-data",
              "/usr/lib/*/qt5/plugins/platforms/libqwayland-generic.so": "qtwayland5"}
NAMESPACES = ["unshare", "--mount", "--net", "--pid", "--fork", "--kill-child", "--mount-proc"]


def private_world_refused():
    """Why this machine cannot give a run its namespaces, or None."""
    try:
        result = subprocess.run([*NAMESPACES, "true"], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"cannot start unshare: {error}"
    if result.returncode != 0:
        return f"the kernel refuses private namespaces here ({result.stderr.strip()})"
    return None


def inside_private_world():
    return os.environ.get(_INSIDE) == "1"


def enter_private_world(keep):
    """Runs this program again in namespaces of its own, set up as a machine of its own.

    Returns only inside them; keep lists the folders to see there as here,
    whatever lies under the fresh /tmp.
    """
    if inside_private_world():
        _set_up_private_world(json.loads(os.environ[_INSIDE + "_KEEP"]))
        return
    env = dict(os.environ, **{_INSIDE: "1", _INSIDE + "_KEEP": json.dumps(sorted(set(keep)))})
    os.execvpe(NAMESPACES[0], [*NAMESPACES, sys.executable, *sys.argv], env)


def _mount(*args):
    subprocess.run(["mount", *args], check=True, capture_output=True)


def _set_up_private_world(keep):
    # The old /tmp stays reachable through a descriptor, for the folders kept.
    old_tmp = os.open("/tmp", os.O_PATH)
    _mount("-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp")
    for path in keep:
        if os.path.commonpath([path, "/tmp"]) == "/tmp" and path != "/tmp":
            os.makedirs(path, exist_ok=True)
            # Not canonicalized: that would name the new /tmp.
            source = f"/proc/self/fd/{old_tmp}/{os.path.relpath(path, '/tmp')}"
            subprocess.run(["mount", "--no-canonicalize", "--bind", source, path],
                           check=True, capture_output=True, pass_fds=(old_tmp,))
    os.close(old_tmp)
    os.mkdir("/tmp/.X11-unix", 0o1777)
    os.chmod("/tmp/.X11-unix", 0o1777)
    # No logind, and a system bus of its own.
    if os.path.isdir("/run/systemd"):
        _mount("-t", "tmpfs", "tmpfs", "/run/systemd")
    os.makedirs("/run/dbus", exist_ok=True)
    _mount("-t", "tmpfs", "tmpfs", "/run/dbus")
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True, capture_output=True)


class ShellHung(RuntimeError):
    pass


class SessionDesktop(desktop_module.Desktop):
    """What both desktops share: the buses, a home, the program's desktop entry installed."""

    CAN_SHOOT_SCREEN = False
    DISPLAY_VARIABLE = "WAYLAND_DISPLAY"
    # D-Bus services the desktop starts by name, from Debian's files.
    SERVICES = ()
    # The session bus starts the services named above, and no others.
    SESSION_BUS_CONFIG = desktop_module.Desktop.SESSION_BUS_CONFIG.replace(
        "<auth>", "<servicedir>{runtime_dir}/services</servicedir>\n  <auth>")
    SYSTEM_BUS_CONFIG = desktop_module.Desktop.SESSION_BUS_CONFIG.replace(
        "<type>session</type>", "<type>system</type>").replace(
        "unix:dir={runtime_dir}", "unix:path=/run/dbus/system_bus_socket")

    def __init__(self, work_dir, session, source_dir, program):
        super().__init__(work_dir)
        self.session = session  # "wayland" or "x11": how the program is asked to run
        self.source_dir = source_dir
        self.program_dir = os.path.dirname(os.path.abspath(program))
        self.x_display = None
        self._bus = None

    def start(self):
        self._start_environment()
        self._install_program_entry()
        self._start_system_bus()
        self._copy_services()
        self._start_session_bus()
        self._start_compositor()
        self._start_accessibility_bus()
        os.environ["DISPLAY"] = self.x_display
        self.display = self.env["WAYLAND_DISPLAY"]
        return self

    def _start_environment(self):
        super()._start_environment()
        home = os.path.join(self.runtime_dir, "home")
        data = os.path.join(self.runtime_dir, "share")
        os.makedirs(home)
        self.env.update(HOME=home, XDG_DATA_DIRS=f"{data}:/usr/share", XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), GSETTINGS_BACKEND="memory",
                        XDG_SESSION_TYPE="wayland")
        # The desktop lists a program only when its entry's command is on the path.
        self.env["PATH"] = f"{self.program_dir}:{self.env.get('PATH', os.defpath)}"
        self.data_dir = data

    def _install_program_entry(self):
        """The desktop entry and icons, where the desktop looks for programs."""
        applications = os.path.join(self.data_dir, "applications")
        os.makedirs(applications)
        shutil.copy(os.path.join(self.source_dir, "packaging", "kelvanto-chat.desktop"), applications)
        for size in (16, 32, 128):
            icons = os.path.join(self.data_dir, "icons", "hicolor", f"{size}x{size}", "apps")
            os.makedirs(icons)
            shutil.copy(os.path.join(self.source_dir, "app", "pictures", f"network-{size}.png"),
                        os.path.join(icons, "kelvanto-chat.png"))

    def _start_system_bus(self):
        config = os.path.join(self.runtime_dir, "system-bus.conf")
        with open(config, "w") as out:
            out.write(self.SYSTEM_BUS_CONFIG)
        self.spawn(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile"], "dbus-system")
        wait_until(lambda: os.path.exists("/run/dbus/system_bus_socket"), "the system bus")

    def _copy_services(self):
        services = os.path.join(self.runtime_dir, "services")
        os.makedirs(services)
        for name in self.SERVICES:
            shutil.copy(f"/usr/share/dbus-1/services/{name}.service", services)

    def _find_x_display(self, auth_patterns):
        """The compositor's Xwayland, once it answers."""
        def answering():
            sockets = sorted(glob.glob("/tmp/.X11-unix/X*"))
            auths = [path for pattern in auth_patterns for path in glob.glob(os.path.join(self.runtime_dir, pattern))]
            if not sockets or not auths:
                return None
            display = ":" + os.path.basename(sockets[0])[1:]
            env = dict(self.env, DISPLAY=display, XAUTHORITY=auths[0])
            result = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True, timeout=60)
            return (display, auths[0]) if result.returncode == 0 else None
        self.x_display, self.env["XAUTHORITY"] = wait_until(answering, "Xwayland to answer", timeout=90)
        os.environ["XAUTHORITY"] = self.env["XAUTHORITY"]
        self.env["DISPLAY"] = self.x_display

    def _running(self):
        if self.compositor.poll() is not None:
            raise RuntimeError(f"the compositor ended with code {self.compositor.returncode}; see its log")
        return True

    def program_variables(self):
        """What the program's environment has beyond the session's: in the
        "x11" runs, Qt is asked for X11."""
        return {"QT_QPA_PLATFORM": "xcb"} if self.session == "x11" else {}

    def bus_connection(self):
        return Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def stop(self):
        if self._bus:
            self._bus.close_sync()
            self._bus = None
        super().stop()


class GnomeDesktop(SessionDesktop):
    """GNOME Shell on a virtual monitor, asked through its Eval (unsafe mode)."""

    SERVICES = ("org.gnome.Shell.Notifications",)
    STARTS = 3

    def start(self):
        """Now and then the shell hangs for good while it starts (a child it
        forks for its input method waits on a lock it took along): then the
        desktop is started again."""
        for attempt in range(1, self.STARTS + 1):
            try:
                return super().start()
            except ShellHung as hang:
                print(f"E2E: {hang} (start {attempt} of {self.STARTS})", file=sys.stderr, flush=True)
                self.stop()
                for path in glob.glob("/tmp/.X*-lock") + glob.glob("/tmp/.X11-unix/X*"):
                    os.remove(path)
        raise RuntimeError(f"GNOME Shell did not start in {self.STARTS} tries; see gnome-shell*.log")

    def _start_compositor(self):
        self.env.update(XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_DESKTOP="gnome")
        self.compositor = self.spawn(
            ["gnome-shell", "--headless", "--virtual-monitor",
             f"{desktop_module.SCREEN_WIDTH}x{desktop_module.SCREEN_HEIGHT}", "--wayland", "--unsafe-mode"],
            "gnome-shell")
        self._bus = self.bus_connection()
        try:
            wait_until(lambda: self._running() and self.eval("true", timeout=5) is True, "GNOME Shell to answer",
                       timeout=45)
        except WaitTimeout as timeout:
            raise ShellHung(timeout) from None
        self.env["WAYLAND_DISPLAY"] = wait_until(
            lambda: next(iter(sorted(os.path.basename(p) for p in glob.glob(os.path.join(self.runtime_dir, "wayland-*"))
                                     if not p.endswith(".lock"))), None), "the shell's Wayland socket")
        self._find_x_display([".mutter-Xwaylandauth.*"])
        # A fresh session opens the overview, where no new window takes the focus.
        wait_until(lambda: self.eval("Main.layoutManager._startingUp") is False, "the shell to finish starting")
        self.eval("Main.overview.hide()")
        wait_until(lambda: self.eval("Main.overview.visible") is False, "the overview to close")
        wait_until(lambda: self.has_owner("org.freedesktop.Notifications"), "the shell's notification server",
                   timeout=90)

    def eval(self, script, timeout=60):
        """What a script gives in the shell, through JSON."""
        reply = self._bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                    GLib.Variant("(s)", (script,)), GLib.VariantType("(bs)"),
                                    Gio.DBusCallFlags.NONE, int(timeout * 1000), None)
        ok, result = reply.unpack()
        if not ok:
            raise RuntimeError(f"the shell refused {script!r}: {result}")
        return json.loads(result) if result else None

    WINDOWS = """
        const {Meta, Shell} = imports.gi;
        const tracker = Shell.WindowTracker.get_default();
        global.get_window_actors().map(actor => actor.meta_window).map(w => ({
            pid: w.get_pid(), title: w.get_title(),
            x11: w.get_client_type() === Meta.WindowClientType.X11,
            decorated: w.decorated, close: w.can_close(), minimize: w.can_minimize(),
            maximize: w.can_maximize(), minimized: w.minimized, skip_taskbar: w.skip_taskbar,
            active: global.display.focus_window === w, app: tracker.get_window_app(w)?.get_id() ?? null,
        }))
    """

    def windows(self):
        return self.eval(self.WINDOWS)

    def _window_expression(self, title, pid):
        return (f"global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === {json.dumps(title)}"
                f" && ({json.dumps(pid)} === null || w.get_pid() === {json.dumps(pid)}))")

    def activate(self, title, pid=None):
        """What a click on the window does: it comes to the front with the focus."""
        self.eval(f"{self._window_expression(title, pid)}.activate(global.get_current_time())")

    def minimize(self, title, pid=None):
        self.eval(f"{self._window_expression(title, pid)}.minimize()")

    NOTIFICATIONS = """
        Main.messageTray.getSources().map(s => ({
            title: s.title, app: s.app?.get_id() ?? null, pid: s.pid ?? null,
            notifications: s.notifications.map(n => ({
                title: n.title, body: n.bannerBodyText, markup: n.bannerBodyMarkup})),
        }))
    """

    def notifications(self, pid=None):
        """The notifications shown (those of program pid), each with the title of its source."""
        # A body in markup shows as the text it stands for.
        return [dict(n, source=s["title"], app=s["app"], body=html.unescape(n["body"]) if n["markup"] else n["body"])
                for s in self.eval(self.NOTIFICATIONS) for n in s["notifications"] if pid is None or s["pid"] == pid]

    def dismiss_notifications(self):
        self.eval("Main.messageTray.getSources().forEach(s => s.destroy())")

    def click_notification(self, pid):
        """A click on the banner of program pid's notification, as a person gives it.

        The shell shows one banner at a time, and those of its own at the
        start stay until the user has been active: they are dismissed first,
        and the tray, which moves on at its next event, is told to look again.
        """
        self.eval(f"Main.messageTray.getSources().filter(s => s.pid !== {int(pid)}).forEach(s => s.destroy())")
        wait_until(lambda: self.eval(f"""Main.messageTray._updateState();
                                        Main.messageTray._banner?.notification?.source.pid === {int(pid)}"""),
                   "the banner of the program's notification")
        self.eval("Main.messageTray._banner.emit('clicked', 1)")


class KwinDesktop(SessionDesktop):
    """KWin on a virtual output, Plasma's notification server beside it, asked through KWin scripts."""

    SOCKET = "wayland-kwin"
    CALLBACK_NAME = "org.kelvanto.E2E"
    # The shell's activity manager, started by name as in a Plasma session.
    SERVICES = ("org.kde.ActivityManager",)

    def __init__(self, *args):
        super().__init__(*args)
        self._pointer = None  # KWin's fake input, in the Wayland session

    def _install_program_entry(self):
        super()._install_program_entry()
        # KWin offers its fake input only to a program whose desktop entry
        # asks for it: the tests' clicks come from this Python. The entry
        # takes the place of Debian's for it, which would otherwise be found
        # as often for the same program.
        python = os.path.realpath(sys.executable)
        with open(os.path.join(self.data_dir, "applications", os.path.basename(python) + ".desktop"), "w") as out:
            out.write(f"""[Desktop Entry]
Type=Application
Name=Kelvanto Chat tests' pointer
Exec={python}
NoDisplay=true
X-KDE-Wayland-Interfaces={kwin_pointer.FAKE_INPUT}
""")

    def _start_compositor(self):
        self.env.update(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5", KDE_FULL_SESSION="true")
        # The session's cache of desktop entries, as Plasma's start makes it:
        # KWin reads there which program may have which of its interfaces.
        self.run(["kbuildsycoca5", "--noincremental"], timeout=120)
        # The packaged binary carries a file capability that this process may
        # not be allowed to pass on; a plain copy needs none.
        kwin = os.path.join(self.runtime_dir, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", kwin)
        told = os.path.join(self.runtime_dir, "x-display")
        self.compositor = self.spawn(
            [kwin, "--virtual", "--width", str(desktop_module.SCREEN_WIDTH), "--height",
             str(desktop_module.SCREEN_HEIGHT), "--xwayland", "--socket", self.SOCKET, "--no-lockscreen",
             "--no-global-shortcuts",
             f"sh -c 'echo \"$DISPLAY $XAUTHORITY\" > {told}; exec sleep 86400'"], "kwin")
        wait_until(lambda: self._running() and os.path.exists(told) and open(told).read().strip(),
                   "KWin and its Xwayland to start", timeout=90)
        # KWin names an authority file only when it makes one.
        display, *auth = open(told).read().split()
        self.x_display = display
        self.env.update(WAYLAND_DISPLAY=self.SOCKET, DISPLAY=display)
        if auth:
            self.env["XAUTHORITY"] = os.environ["XAUTHORITY"] = auth[0]
        wait_until(lambda: self.run(["xdotool", "getdisplaygeometry"], check=False).returncode == 0,
                   "Xwayland to answer")
        self._start_callbacks()
        # Popups stay until they are closed, as a test must find them on a
        # loaded machine.
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "plasmanotifyrc"), "w") as out:
            out.write("[Notifications]\nPopupTimeout=3600000\n")
        readable = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}
        if self.session == "wayland":
            # Before any client: the seat has a pointer only while the
            # device is there, and a client that has seen none takes no clicks.
            self._pointer = kwin_pointer.KwinPointer(self.env)
            self._start_plasma_shell(readable)
        else:
            # Plasma's notification server, without the rest of the workspace;
            # an X11 client, as it is in Plasma's own X11 session.
            self.notification_server = self.spawn(
                ["plasmawindowed", "org.kde.plasma.notifications"], "plasma-notifications",
                env=dict(self.env, QT_QPA_PLATFORM="xcb", **readable))
        wait_until(lambda: self.has_owner("org.freedesktop.Notifications"), "Plasma's notification server",
                   timeout=90)

    def _start_plasma_shell(self, readable):
        """Plasma's shell, a Wayland client of KWin as in Plasma's Wayland
        session: its notification popups are Wayland surfaces, and the token
        it sends with an action is one it has from KWin."""
        wayland = {key: self.env[key] for key in ("WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY") if key in self.env}
        wayland["QT_QPA_PLATFORM"] = "wayland"
        # What the session bus starts for the shell (its activity manager)
        # runs in the session too, as the session's start tells the bus.
        self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "UpdateActivationEnvironment", GLib.Variant("(a{ss})", (wayland,)), None,
                            Gio.DBusCallFlags.NONE, 60000, None)
        self.notification_server = self.spawn(["plasmashell", "--no-respawn"], "plasmashell",
                                              env=dict(self.env, **wayland, **readable))

    def _start_callbacks(self):
        """A name on the session bus that KWin scripts tell their findings to."""
        self._bus = self.bus_connection()
        self._answers = {}
        node = Gio.DBusNodeInfo.new_for_xml(
            f"""<node><interface name="{self.CALLBACK_NAME}"><method name="Tell">
                <arg type="s" name="key" direction="in"/><arg type="s" name="json" direction="in"/>
                </method></interface></node>""")

        def called(_connection, _sender, _path, _interface, _method, parameters, invocation):
            key, answer = parameters.unpack()
            self._answers[key] = json.loads(answer)
            invocation.return_value(None)
        self._bus.register_object("/", node.interfaces[0], called, None, None)
        self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "RequestName", GLib.Variant("(su)", (self.CALLBACK_NAME, 4)), None,
                            Gio.DBusCallFlags.NONE, 60000, None)
        self._scripts = 0

    def script(self, body):
        """Runs a KWin script whose body returns its finding, and gives that."""
        self._scripts += 1
        key = f"s{self._scripts}"
        path = os.path.join(self.runtime_dir, f"{key}.js")
        with open(path, "w") as out:
            out.write(f"""var finding = (function () {{ {body} }})();
callDBus("{self.CALLBACK_NAME}", "/", "{self.CALLBACK_NAME}", "Tell", "{key}", JSON.stringify(finding));
""")
        (number,) = self._call("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                               GLib.Variant("(ss)", (path, key)), "(i)")
        if number < 0:
            raise RuntimeError(f"KWin did not load the script {path}")
        try:
            self._call(f"/{number}", "org.kde.kwin.Script", "run", None, None)
            wait_until(lambda: key in self._answers, f"KWin's script {key} to answer")
            return self._answers.pop(key)
        finally:
            self._call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", GLib.Variant("(s)", (key,)), "(b)")

    def _call(self, path, interface, method, parameters, reply_type):
        reply = self._bus.call_sync("org.kde.KWin", path, interface, method, parameters,
                                    GLib.VariantType(reply_type) if reply_type else None,
                                    Gio.DBusCallFlags.NONE, 60000, None)
        return reply.unpack() if reply is not None else None

    WINDOWS = """
        return workspace.clientList().map(function (c) {
            return {pid: c.pid, title: c.caption, decorated: !c.noBorder,
                    close: c.closeable, minimize: c.minimizable, maximize: c.maximizable,
                    minimized: c.minimized, skip_taskbar: c.skipTaskbar, active: c.active,
                    app: c.desktopFileName, notification: c.notification,
                    geometry: [c.frameGeometry.x, c.frameGeometry.y, c.frameGeometry.width, c.frameGeometry.height]};
        });
    """

    def _client(self, title, pid):
        return (f"workspace.clientList().filter(function (c) {{ return c.caption === {json.dumps(title)}"
                f" && ({json.dumps(pid)} === null || c.pid === {json.dumps(pid)}); }})[0]")

    def activate(self, title, pid=None):
        """What the task bar does with a click on the window's entry."""
        self.script(f"workspace.activeClient = {self._client(title, pid)}; return true;")

    def minimize(self, title, pid=None):
        self.script(f"{self._client(title, pid)}.minimized = true; return true;")

    def windows(self):
        found = self.script(self.WINDOWS)
        # Whether a window is an X11 one, from the X server's side: KWin's
        # scripts do not tell.
        x11_pids = {int(pid) for pid in self.run(["xdotool", "search", "--all", "--onlyvisible", "--name", ".",
                                                  "getwindowpid", "%@"], check=False).stdout.split() if pid.isdigit()}
        for window in found:
            window["x11"] = window["pid"] in x11_pids
        return found


    # ---- Plasma's notifications: popups of the notification server ----

    def _popups(self):
        return [w for w in self.windows() if w["notification"]]

    def notifications(self, pid=None):
        """Plasma's popups, read through the accessibility tree: the name of
        the program each is from, its body and where that is on screen.

        Plasma shows no pid: a popup of the program's is one that names it.
        """
        shown = [self._read_popup(popup) for popup in self._popups()]
        return [popup for popup in shown if pid is None or popup["source"] == APP_NAME_TEXT]

    def _read_popup(self, popup):
        import pyatspi
        import screen as atspi
        x, y, width, height = popup["geometry"]
        read = {"source": None, "body": None, "body_extents": None}
        application = self._screen().application(popup["pid"])
        for accessible in atspi.walk(application) if application else ():
            try:
                ax, ay, _, _ = extents = atspi.extents(accessible)
                if not (x <= ax < x + width and y <= ay < y + height):
                    continue
                role = accessible.getRole()
                if role == pyatspi.ROLE_PUSH_BUTTON and accessible.name == "Close":
                    # Its description names the program, as the header does;
                    # the header's label is not always in the tree of
                    # Plasma's Wayland popups.
                    read["source"] = accessible.description
                elif role == pyatspi.ROLE_TEXT:
                    # Plasma lays the body out with a blank at its end.
                    read["body"], read["body_extents"] = atspi.text(accessible).rstrip(" "), extents
            except Exception:  # noqa: BLE001 - a popup that closes meanwhile
                continue
        return read

    def _screen(self):
        import screen
        if not hasattr(self, "_reader"):
            self._reader = screen.Screen()
        return self._reader

    def dismiss_notifications(self):
        """Each popup's close button pressed."""
        import pyatspi
        import screen as atspi
        application = self._screen().application(self.notification_server.pid)
        buttons = [a for a in atspi.walk(application) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                   and a.name == "Close"] if application else []
        for button in buttons:
            atspi.do_action(button, "Press")
        wait_until(lambda: not self._popups(), "Plasma's popups to close")

    def click_notification(self, pid):
        """A click on the body of the program's popup, as a person gives it:
        through the X server to an X11 popup, through KWin to a Wayland one."""
        x, y, width, height = self.notifications(pid)[0]["body_extents"]
        if self._pointer:
            self._pointer.click(x + width // 2, y + height // 2)
            # And away, as a person's hand goes: the next popup is not to
            # show up hovered.
            self._pointer.move(desktop_module.SCREEN_WIDTH // 2, 1)
        else:
            self.xdotool("mousemove", "--sync", x + width // 2, y + height // 2, "click", "1")

    def stop(self):
        if self._pointer:
            self._pointer.close()
            self._pointer = None
        super().stop()


APP_NAME_TEXT = "Kelvanto Chat"
