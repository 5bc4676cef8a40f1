#!/usr/bin/python3
"""The command line as a shell without a display sees it.

    test_command_line.py --binary build/kelvanto-chat --version 1.0.0

Each case runs the program in an environment with no display at all (no
DISPLAY, no WAYLAND_DISPLAY), or with one that points nowhere, and checks
what it prints where and the status it ends with. --help and --version must
answer there; an unknown option, or a listen address that names no address,
is a misuse (status 2); and a program that would open its window ends with
one line on stderr and status 1, never with an abort. What it says comes in
the language the environment asks for, as every Qt program reads it; the C
locale and English keep the designed texts.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

BINARY = None
VERSION = None
LANGUAGES = []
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


    def said(self, env):
        """What --help, an argument too many and a display that is not there say."""
        help_text = self.run_program("--help", env=env)
        misuse = self.run_program("somebody", env=env)
        no_display = self.run_program(env=dict(env, DISPLAY=f":{unused_display_number()}"))
        return help_text, misuse, no_display

    def test_the_users_language_speaks_on_the_command_line(self):
        english_help, english_misuse, english_no_display = self.said(self.env)
        designed_lines = set(_lines(english_help[1]) + _lines(english_misuse[2]))
        for language in LANGUAGES:
            with self.subTest(language=language):
                help_text, misuse, no_display = self.said(dict(self.env, LANGUAGE=language))
                self.assertEqual((help_text[0], help_text[2]), (0, ""))
                for option in ("--help", "--version", "-platform <name>", "-display <display>"):
                    self.assertIn(option, help_text[1])
                self.assertEqual((misuse[0], misuse[1]), (2, ""))
                lines = misuse[2].splitlines()
                self.assertEqual(len(lines), 2, misuse[2])
                self.assertTrue(lines[0].startswith("kelvanto-chat: ") and "somebody" in lines[0], misuse[2])
                self.assertIn("kelvanto-chat --help", lines[1])
                # Not one line as it reads in English, Qt's own words included.
                self.assertEqual(sorted(designed_lines.intersection(_lines(help_text[1]) + lines)), [])
                status, out, err = no_display
                self.assertEqual((status, out, len(err.splitlines())), (1, "", 1), err)
                self.assertTrue(err.startswith("kelvanto-chat: ") and not err.startswith(NO_DISPLAY_LINE), err)

    def test_language_comes_from_the_environment_as_for_every_qt_program(self):
        english = self.said(self.env)
        for variables in ({"LANG": "C"}, {"LANG": "POSIX"}, {"LC_ALL": "C.UTF-8"}, {"LANGUAGE": "en"},
                          {"LANGUAGE": "en_GB:de"}, {"LANG": "en_US.UTF-8"}):
            with self.subTest(variables=variables):
                self.assertEqual(self.said(dict(self.env, **variables)), english)
        if "de" in LANGUAGES:
            german = self.said(dict(self.env, LANGUAGE="de"))
            self.assertNotEqual(german, english)
            for variables in ({"LC_ALL": "de_DE.UTF-8"}, {"LC_MESSAGES": "de_DE.UTF-8"}, {"LANG": "de_DE.UTF-8"},
                              {"LANGUAGE": "de:fr", "LANG": "fr_FR.UTF-8"}, {"LANGUAGE": "xx:de"}):
                with self.subTest(variables=variables):
                    self.assertEqual(self.said(dict(self.env, **variables)), german)


def _lines(text):
    """The lines of a text that hold words, not only a name such as DISPLAY
    or a command to type, which reads the same in every language."""
    return [line for line in text.splitlines()
            if re.search(r"[^\W\d_A-Z]", line) and not re.match(r"\s+(kelvanto-chat|ssh) ", line)]


def main():
    global BINARY, VERSION, LANGUAGES
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--languages", nargs="*", default=[], help="the languages the program speaks besides English")
    args, rest = parser.parse_known_args()
    BINARY, VERSION, LANGUAGES = os.path.abspath(args.binary), args.version, args.languages
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
