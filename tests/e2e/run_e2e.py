#!/usr/bin/python3
"""Runs end-to-end tests of the built program on a private desktop.

    run_e2e.py --binary build/kelvanto-chat --output DIR test_first_show [...]
    run_e2e.py --wayland --binary build/kelvanto-chat --output DIR wayland_two_windows
    run_e2e.py --desktop gnome --session wayland --binary build/kelvanto-chat --output DIR session_window

Starts Xvfb, openbox (or, with --wayland, the weston compositor in their
place), a D-Bus session and the accessibility bus, runs the
named test modules of this folder with unittest, and ends every process it
started, also when a test fails, the time runs out or the run is stopped.
Logs of every process and the screenshots go into DIR. With --desktop, the
desktop is GNOME Shell or KWin, started in namespaces of the run's own
(sessions.py); where the machine refuses them, the run skips (status 77).

It needs Debian's own python3 (for pyatspi), and fails with the names of the
Debian packages to install when a tool is missing.
"""

import argparse
import os
import shutil
import signal
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import desktop as desktop_module  # noqa: E402


class Stopped(KeyboardInterrupt):
    # Not an Exception: unittest must not take it for one failing test.
    pass


def _stop_on_signal(signum, _frame):
    raise Stopped(f"stopped by signal {signum}")


def _watchdog(seconds, desktop):
    """Ends the whole run if it outlives its time, wherever it hangs."""
    def expire():
        print(f"\nE2E: the run took longer than {seconds} s; ending every process it started",
              file=sys.stderr, flush=True)
        try:
            desktop.stop()
        finally:
            desktop_module.kill_descendants()
            os._exit(3)
    timer = threading.Timer(seconds, expire)
    timer.daemon = True
    timer.start()
    return timer


class _Result(unittest.TextTestResult):
    """Saves what the screen showed when a test failed, before its windows close."""

    desktop = None
    output = None

    def _keep_screen(self, test):
        if not self.desktop.CAN_SHOOT_SCREEN:
            return
        path = os.path.join(self.output, "failures", test.id().replace("/", "_") + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        try:
            self.desktop.run(["/usr/bin/import", "-window", "root", path], check=False, timeout=30)
            self.stream.writeln(f"\nE2E: the screen at the failure: {path}")
        except Exception as error:  # noqa: BLE001 - the failure itself matters more
            self.stream.writeln(f"\nE2E: no screenshot of the failure: {error}")

    def addFailure(self, test, err):
        self._keep_screen(test)
        super().addFailure(test, err)

    def addError(self, test, err):
        self._keep_screen(test)
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._keep_screen(subtest)
        super().addSubTest(test, subtest, err)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True, help="the built kelvanto-chat")
    parser.add_argument("--output", required=True, help="folder for logs and screenshots")
    parser.add_argument("--time-limit", type=float, default=600, help="seconds for the whole run")
    parser.add_argument("--wayland", action="store_true", help="a Wayland desktop in place of the X one")
    parser.add_argument("--desktop", choices=("gnome", "kwin"), help="GNOME Shell or KWin, headless")
    parser.add_argument("--session", choices=("wayland", "x11"), default="wayland",
                        help="with --desktop: how the program is asked to run there")
    parser.add_argument("modules", nargs="+", help="test modules of this folder, e.g. test_first_show")
    args = parser.parse_args()

    if args.desktop:
        import sessions
        tools = sessions.GNOME_TOOLS if args.desktop == "gnome" else sessions.KWIN_TOOLS
        missing = desktop_module.missing_requirements(tools=tools)
    else:
        missing = desktop_module.missing_requirements(wayland=args.wayland)
    if missing:
        print("E2E: cannot run: missing Debian packages: " + " ".join(missing)
              + "\n     install them with `make deps` (or apt-get install " + " ".join(missing) + ")",
              file=sys.stderr)
        return 2
    if not os.access(args.binary, os.X_OK):
        print(f"E2E: cannot run: {args.binary} is not an executable program", file=sys.stderr)
        return 2

    os.makedirs(args.output, exist_ok=True)
    if args.desktop:
        refused = sessions.private_world_refused() if not sessions.inside_private_world() else None
        if refused:
            print(f"E2E: skipped: {refused}", flush=True)
            return sessions.SKIPPED
        sessions.enter_private_world(keep=[os.path.abspath(args.output), os.path.dirname(os.path.abspath(args.binary)),
                                           HERE, SOURCE_DIR])

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, _stop_on_signal)

    # The logs of the last run only.
    work_dir = os.path.join(args.output, "run-" + "-".join(
        ([args.desktop, args.session] if args.desktop else []) + args.modules))
    shutil.rmtree(work_dir, ignore_errors=True)
    os.makedirs(work_dir)
    if args.desktop:
        desktop = (sessions.GnomeDesktop if args.desktop == "gnome" else sessions.KwinDesktop)(
            work_dir, args.session, SOURCE_DIR, args.binary)
    else:
        desktop = (desktop_module.WaylandDesktop if args.wayland else desktop_module.Desktop)(work_dir)
    watchdog = _watchdog(args.time_limit, desktop)
    started = time.monotonic()
    try:
        desktop.start()
        print(f"E2E: desktop on {desktop.DISPLAY_VARIABLE}={desktop.display}; logs in {work_dir}", flush=True)
        # Only now: pyatspi must find the buses of this desktop.
        import e2ecase
        import screen
        e2ecase.DesktopTestCase.desktop = desktop
        e2ecase.DesktopTestCase.screen = screen.Screen()
        e2ecase.DesktopTestCase.binary = os.path.abspath(args.binary)
        e2ecase.DesktopTestCase.output_dir = os.path.abspath(args.output)
        suite = unittest.defaultTestLoader.loadTestsFromNames(args.modules)
        _Result.desktop, _Result.output = desktop, work_dir
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=_Result).run(suite)
        ok = result.wasSuccessful() and result.testsRun > 0
    except Stopped as stop:
        print(f"E2E: {stop}", file=sys.stderr)
        ok = False
    finally:
        watchdog.cancel()
        desktop.stop()
        desktop_module.kill_descendants()
    print(f"E2E: {'passed' if ok else 'FAILED'} in {time.monotonic() - started:.1f} s", flush=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
