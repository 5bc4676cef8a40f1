#!/usr/bin/python3
"""Every text of the code has a finished translation in every language, and
no translation file holds a text the code no longer has.

    test_translations.py --lupdate LUPDATE --source-dir DIR --folders app net chat

The translation files (translations/*.ts) are copied aside and brought up to
date from the code with lupdate, as `make translations` does but keeping what
has gone: a text that is new to the code comes out unfinished, one the code
no longer has as vanished, and either fails. Each translation keeps the
source's %1, %2 ... and its access key. The desktop entry and the AppStream
metainfo carry their texts in the same languages.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ARGS = None
ARGUMENT = re.compile(r"%L?(\d+)")
# "&" before a character marks an access key; "&&" is a plain "&".
ACCESS_KEY = re.compile(r"(?<!&)&(?!&)\S")
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def language_of(path):
    return os.path.basename(path)[len("kelvanto-chat_"):-len(".ts")]


def messages(path):
    """(context, message element) of every message in a .ts file."""
    for context in ET.parse(path).getroot().iter("context"):
        for message in context.iter("message"):
            yield context.findtext("name"), message


def translated_forms(message):
    translation = message.find("translation")
    if message.get("numerus") == "yes":
        return [form.text or "" for form in translation.findall("numerusform")]
    return [translation.text or ""]


class TranslationsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.originals = sorted(glob.glob(os.path.join(ARGS.source_dir, "translations", "*.ts")))
        cls.work = tempfile.mkdtemp(prefix="kelvanto-ts-")
        cls.updated = []
        for original in cls.originals:
            copy = os.path.join(cls.work, os.path.basename(original))
            shutil.copyfile(original, copy)
            cls.updated.append(copy)
        folders = [os.path.join(ARGS.source_dir, folder) for folder in ARGS.folders]
        subprocess.run([ARGS.lupdate, "-silent", "-locations", "none", *folders, "-ts", *cls.updated],
                       check=True, timeout=300)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_there_are_translations(self):
        self.assertTrue(self.originals, "no translations/*.ts")

    def test_every_text_has_a_finished_translation_and_none_is_left_over(self):
        for path in self.updated:
            with self.subTest(language=language_of(path)):
                problems = []
                for context, message in messages(path):
                    source = message.findtext("source")
                    state = message.find("translation").get("type")
                    if state:
                        problems.append(f"{context}: {source!r} is {state}")
                    elif not all(translated_forms(message)):
                        problems.append(f"{context}: {source!r} has an empty translation")
                self.assertEqual(problems, [], "run `make translations` and translate what it brings")

    def test_files_are_as_lupdate_leaves_them(self):
        for original, path in zip(self.originals, self.updated):
            with self.subTest(language=language_of(path)):
                with open(original, encoding="utf-8") as before, open(path, encoding="utf-8") as after:
                    self.assertEqual(before.read(), after.read(), "run `make translations`")

    def test_translations_keep_the_arguments_and_the_access_key(self):
        for path in self.originals:
            with self.subTest(language=language_of(path)):
                problems = []
                for context, message in messages(path):
                    source = message.findtext("source")
                    numerus = message.get("numerus") == "yes"
                    for form in translated_forms(message):
                        # A plural form may leave out the number that chose it.
                        if sorted(set(ARGUMENT.findall(form))) != sorted(set(ARGUMENT.findall(source))):
                            problems.append(f"{context}: {form!r} has other arguments than {source!r}")
                        if bool(ACCESS_KEY.search(form)) != bool(ACCESS_KEY.search(source)):
                            problems.append(f"{context}: {form!r} and {source!r} differ in an access key")
                    if numerus and "%n" not in source and "%Ln" not in source:
                        problems.append(f"{context}: {source!r} has plural forms without a number")
                    if source == "QT_LAYOUT_DIRECTION" and translated_forms(message) not in (["LTR"], ["RTL"]):
                        problems.append(f"{context}: the layout direction must be LTR or RTL")
                self.assertEqual(problems, [])

    def test_desktop_entry_and_metainfo_speak_every_language(self):
        with open(os.path.join(ARGS.source_dir, "packaging", "kelvanto-chat.desktop"), encoding="utf-8") as entry:
            keys = {line.split("=", 1)[0] for line in entry if "=" in line}
        metainfo = ET.parse(os.path.join(ARGS.source_dir, "packaging", "org.kelvanto.chat.metainfo.xml.in"))
        summaries = {element.get(XML_LANG) for element in metainfo.getroot().findall("summary")}
        paragraphs = metainfo.getroot().find("description").findall("p")
        english = [p for p in paragraphs if p.get(XML_LANG) is None]
        for path in self.originals:
            language = language_of(path)
            with self.subTest(language=language):
                missing = [f"{key}[{language}]" for key in ("Name", "GenericName", "Comment", "Keywords")
                           if f"{key}[{language}]" not in keys]
                self.assertEqual(missing, [], "in the desktop entry")
                self.assertIn(language, summaries, "no summary in the metainfo")
                translated = [p for p in paragraphs if p.get(XML_LANG) == language]
                self.assertEqual(len(translated), len(english), "description paragraphs in the metainfo")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--folders", nargs="+", required=True, help="the folders whose texts are translated")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
