#!/usr/bin/python3
"""The command line as a shell without a display sees it.

    test_command_line.py --binary build/kelvanto-chat --version 1.0.0

Each case runs the program in an environment with no display at all (no
DISPLAY, no WAYLAND_DISPLAY), or with one that points nowhere, and checks
what it prints where and the status it ends with. --help and --version must
answer there; an unknown option, or a listen address that names no address,
is a misuse (status 2); and a program that would open its window ends with
one line on stderr and status 1, never with an abort.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = None
VERSION = None
NO_DISPLAY_LINE = "kelvanto-chat: no display to open the window on"


def unused_display_number():
    """An X display number that no server answers on, as socket file or abstract socket."""
    with open("/proc/net/unix") as table:
        in_use = table.read()
    for number in range(4242, 5242):
        path = f"/tmp/.X11-unix/X{number}"
        if not os.path.exists(path) and path not in in_use:
            return number
    raise AssertionError("no unused X display number")


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        runtime = tempfile.TemporaryDirectory(prefix="kelvanto-cli-")
        self.addCleanup(runtime.cleanup)
        os.chmod(runtime.name, 0o700)
        # Nothing of the caller's desktop: only what a bare shell has.
        self.env = {"PATH": "/usr/bin:/bin", "HOME": runtime.name, "XDG_RUNTIME_DIR": runtime.name}

    def run_program(self, *args, env=None):
        result = subprocess.run([BINARY, *args], env=env if env is not None else self.env,
                                capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=120)
        return result.returncode, result.stdout, result.stderr

    def test_help_and_version_answer_on_stdout_with_status_0(self):
        for args in (["--help"], ["-h"], ["-platform", "wayland", "--help"]):
            with self.subTest(args=args):
                status, out, err = self.run_program(*args)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith("Usage: "), out)
                for option in ("--help", "--version", "--listen-address <address>", "-platform <name>",
                               "-display <display>"):
                    self.assertIn(option, out)
                # The tunnel that the listen address is for, both ends of it.
                self.assertIn("\n  kelvanto-chat --listen-address 127.0.0.1\n", out)
                self.assertIn("\n  ssh -L 1234:127.0.0.1:1234 host\n", out)
        for args in (["--version"], ["-v"], ["-display", ":0", "--version"]):
            with self.subTest(args=args):
                self.assertEqual(self.run_program(*args), (0, f"kelvanto-chat {VERSION}\n", ""))

    def test_misuse_is_told_on_stderr_with_status_2(self):
        cases = [
            (["--no-such-option"], "Unknown option 'no-such-option'."),
            (["-x"], "Unknown option 'x'."),
            (["--version=2"], "Unexpected value after '--version'."),
            (["-platform"], "Missing value after '-platform'."),
            (["somebody"], "Unexpected argument 'somebody'."),
            (["--listen-address"], "Missing value after '--listen-address'."),
            (["--listen-address", ""], "Empty value after '--listen-address'."),
            (["--listen-address=  "], "Empty value after '--listen-address'."),
            (["--listen-address", "[localhost]"], "'[localhost]' is not an IPv6 address in brackets."),
            (["--listen-address", "[127.0.0.1]"], "'[127.0.0.1]' is not an IPv6 address in brackets."),
            (["--listen-address", "[::1"], "'[::1' is neither an address nor a host name that resolves: "),
            (["--listen-address", "127.0.0.1:1234"],
             "'127.0.0.1:1234' is neither an address nor a host name that resolves: "),
            (["--listen-address", "nosuch.invalid"],
             "'nosuch.invalid' is neither an address nor a host name that resolves: "),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                status, out, err = self.run_program(*args)
                self.assertEqual((status, out), (2, ""))
                first, *rest = err.splitlines()
                self.assertEqual(rest, ["Try 'kelvanto-chat --help' for more information."])
                # A message that ends in ": " goes on with the resolver's own words.
                if message.endswith(": "):
                    self.assertTrue(first.startswith(f"kelvanto-chat: {message}") and first.endswith("."), err)
                else:
                    self.assertEqual(first, f"kelvanto-chat: {message}")

    def test_listen_address_that_names_addresses_opens_the_window(self):
        # Past the command line, the program goes on to its window, which has no display here.
        for args in (["--listen-address", "127.0.0.1"], ["--listen-address=::1"], ["--listen-address", "[::1]"],
                     ["--listen-address", " 127.0.0.1 "], ["--listen-address", "fe80::1%lo"],
                     ["--listen-address", "localhost"], ["-listen-address", "127.0.0.1"]):
            with self.subTest(args=args):
                status, out, err = self.run_program(*args)
                self.assertEqual((status, out), (1, ""), err)
                self.assertTrue(err.startswith(NO_DISPLAY_LINE), err)

    def test_no_display_gives_one_line_and_status_1(self):
        display = f":{unused_display_number()}"
        no_runtime_dir = {key: value for key, value in self.env.items() if key != "XDG_RUNTIME_DIR"}
        cases = [
            ("nothing set", [], self.env, "could not connect to display"),
            ("DISPLAY names no server", [], dict(self.env, DISPLAY=display),
             f"could not connect to display {display}"),
            ("-display names no server", ["-display", display], self.env,
             f"could not connect to display {display}"),
            ("Wayland without a compositor", [], dict(self.env, QT_QPA_PLATFORM="wayland"), "wl_display"),
            ("Wayland without a runtime folder", ["-platform", "wayland"], no_runtime_dir, "wl_display"),
            ("a Wayland session without a compositor", [], dict(self.env, XDG_SESSION_TYPE="wayland"),
             "wl_display"),
            ("a platform that does not exist", ["-platform", "nosuch"], self.env, '"nosuch"'),
        ]
        for case, args, env, reason in cases:
            with self.subTest(case=case):
                status, out, err = self.run_program(*args, env=env)
                self.assertEqual((status, out), (1, ""), err)
                lines = err.splitlines()
                self.assertEqual(len(lines), 1, err)
                self.assertTrue(lines[0].startswith(NO_DISPLAY_LINE), err)
                self.assertIn(reason, lines[0])


def main():
    global BINARY, VERSION
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--version", required=True)
    args, rest = parser.parse_known_args()
    BINARY, VERSION = os.path.abspath(args.binary), args.version
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
