"""The screen reader that Debian ships, on the test desktop, heard as text.

It runs on the desktop's session and accessibility buses like the program,
with a private preferences folder and speech_to_file as its speech server:
every utterance becomes one line of a file, which a test reads to know what
a blind user would hear. Its debug output goes beside it, and the end of it
is quoted when an utterance does not come, since it says why an event was
not spoken.
"""

import json
import os

from polling import end_process, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
STARTED = "Screen reader on."


class ScreenReader:
    def __init__(self, desktop, work_dir):
        self.speech_file = os.path.join(work_dir, "speech.jsonl")
        self.debug_file = os.path.join(work_dir, "screen-reader-debug.out")
        prefs_dir = os.path.join(work_dir, "screen-reader-prefs")
        os.makedirs(prefs_dir, exist_ok=True)
        open(self.speech_file, "w").close()
        env = dict(desktop.env, KELVANTO_SPEECH_FILE=self.speech_file)
        self.process = desktop.spawn(["/usr/bin/python3", os.path.join(HERE, "run_orca.py"), prefs_dir,
                                      self.debug_file], "screen-reader", env=env)
        self.wait_for(STARTED, since=0, timeout=60)

    def utterances(self):
        """Everything spoken so far, in order (not the echo of typed keys)."""
        if self.process.poll() is not None:
            raise AssertionError(f"the screen reader ended with code {self.process.returncode}")
        spoken = []
        with open(self.speech_file, encoding="utf-8") as speech:
            for line in speech:
                if line.endswith("\n"):
                    entry = json.loads(line)
                    if entry["kind"] == "speech":
                        spoken.append(entry["text"])
        return spoken

    def mark(self):
        """Where the next utterance will stand: for wait_for's since."""
        return len(self.utterances())

    def wait_for(self, expected, since, timeout=60):
        """Waits until expected (a text, or a test on a text) is said at or
        after position since, and gives the position just after it."""
        matches = expected if callable(expected) else (lambda text: text == expected)

        def said():
            for index, text in enumerate(self.utterances()[since:], since):
                if matches(text):
                    return index + 1
            return None
        try:
            return wait_until(said, f"the screen reader to say {expected!r}", timeout=timeout)
        except AssertionError as error:
            raise AssertionError(f"{error}\nit said since: {self.utterances()[since:]!r}\n"
                                 f"the end of its debug output:\n{self.debug_tail()}") from None

    def wait_for_all(self, expected, since, timeout=60):
        """Waits for each of the texts, said in this order from since on."""
        for text in expected:
            since = self.wait_for(text, since, timeout)
        return since

    def debug_tail(self, lines=40):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as debug:
                return "".join(debug.readlines()[-lines:])
        except OSError as error:
            return f"(none: {error})"

    def stop(self):
        end_process(self.process)
