"""The program's words in one language, read from its translation file.

The end-to-end tests find the controls by what a screen reader reads; in
another language that is the translation in translations/, so the tests take
it from there rather than keep copies of their own. English is the code's
own text.
"""

import glob
import os
import subprocess
import xml.etree.ElementTree as ET

TRANSLATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "translations")
LCONVERT = "/usr/lib/qt6/bin/lconvert"


def languages():
    """The languages the program has translations for."""
    return sorted(os.path.basename(path)[len("kelvanto-chat_"):-len(".ts")]
                  for path in glob.glob(os.path.join(TRANSLATIONS, "kelvanto-chat_*.ts")))


def shown(caption):
    """A caption as it shows and is read: without its access key's "&"."""
    result, i = "", 0
    while i < len(caption):
        if caption[i] == "&" and i + 1 < len(caption):
            i += 1
        result += caption[i]
        i += 1
    return result


def _messages(root):
    for context in root.iter("context"):
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = [form.text or "" for form in translation.findall("numerusform")] or [translation.text or ""]
            yield context.findtext("name"), message.findtext("source"), forms[-1]


class Catalog:
    def __init__(self, language=None):
        self.language = language
        self._words = {}
        if language:
            path = os.path.join(TRANSLATIONS, f"kelvanto-chat_{language}.ts")
            for context, source, translation in _messages(ET.parse(path).getroot()):
                self._words[(context, source)] = translation

    def tr(self, context, source):
        """The text the program shows for a source text of its code."""
        return self._words.get((context, source), source)

    def caption(self, english):
        """A caption of the window, given as it reads in English."""
        for (context, source), translation in self._words.items():
            if context == "Form1" and shown(source) == english:
                return shown(translation)
        return english

    def qt(self, context, source):
        """One of Qt's own texts as Qt's translations give it."""
        if not self.language:
            return source
        qm = f"/usr/share/qt6/translations/qtbase_{self.language}.qm"
        ts = subprocess.run([LCONVERT, "-i", qm, "-of", "ts", "-o", "-"], check=True, capture_output=True,
                            timeout=60).stdout
        for message_context, message_source, translation in _messages(ET.fromstring(ts)):
            if (message_context, message_source) == (context, source):
                return translation
        return source
