"""A speech server for the screen reader that writes instead of speaking.

The screen reader is given this module as its speech server factory; each
utterance it would speak is written as one JSON line to the file named by
KELVANTO_SPEECH_FILE, so a test reads what a blind user would hear.
"""

import json
import os
import threading
import time

from orca import speechserver


class SpeechServer(speechserver.SpeechServer):
    _active = None

    @staticmethod
    def getFactoryName():
        return "Speech written to a file"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._active is None:
            SpeechServer._active = SpeechServer()
        return SpeechServer._active

    @staticmethod
    def shutdownActiveServers():
        if SpeechServer._active is not None:
            SpeechServer._active.shutdown()

    def __init__(self):
        super().__init__()
        self._lock = threading.Lock()
        self._file = open(os.environ["KELVANTO_SPEECH_FILE"], "a", encoding="utf-8", buffering=1)

    def getInfo(self):
        return [self.getFactoryName(), "file"]

    def getVoiceFamilies(self):
        return []

    def _write(self, kind, text):
        with self._lock:
            if self._file.closed:
                return
            self._file.write(json.dumps({"time": time.monotonic(), "kind": kind, "text": text}) + "\n")

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            self._write("speech", str(text))

    def speakCharacter(self, character, acss=None):
        self._write("character", character)

    def speakKeyEvent(self, event, acss=None):
        self._write("key", getattr(event, "event_string", str(event)))

    def sayAll(self, utteranceIterator, progressCallback):
        for context, _acss in utteranceIterator:
            self._write("speech", context.utterance)

    def shutdown(self):
        with self._lock:
            self._file.close()
