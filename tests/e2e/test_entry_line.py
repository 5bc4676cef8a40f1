"""The entry line under a real mouse and keyboard: selected text dragged
within the line and out of it into another program's entry line, and a
compose sequence as the first keys the program takes."""

import pyatspi

from chatwindow import CHAT_TAB
from e2ecase import DesktopTestCase
from polling import wait_until


class EntryLineDragTest(DesktopTestCase):
    def setUp(self):
        self.window = self.open_window("source")
        self.window.select_tab(CHAT_TAB)

    def fill(self, window, text, selection):
        """Puts text in the entry line and selects [selection) in it, as a screen reader can."""
        window.control("Text6").queryEditableText().setTextContents(text)
        wait_until(lambda: window.text("Text6") == text, f"the entry line to read {text!r}")
        window.control("Text6").queryText().setSelection(0, *selection)

    def character_centre(self, window, offset):
        box = window.control("Text6").queryText().getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
        return box[0] + max(1, box[2]) // 2, box[1] + box[3] // 2

    def drag(self, start, end):
        """Presses the left button at start, moves in steps, lets go at end."""
        desktop = self.desktop
        desktop.move_pointer(*start)
        desktop.xdotool("mousedown", "1")
        steps = 8
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            desktop.xdotool("mousemove", "--sync", x, y)
        desktop.xdotool("mouseup", "1")

    def test_selection_dragged_to_the_end_of_the_line_moves_there(self):
        w = self.window
        w.click("Text6")
        self.fill(w, "hello world", (0, 5))
        x, y, width, height = w.control("Text6").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        end_of_text = self.character_centre(w, 10)
        self.drag(self.character_centre(w, 1), (min(x + width - 4, end_of_text[0] + 20), end_of_text[1]))
        wait_until(lambda: w.text("Text6") == " worldhello",
                   f"the dragged word at the end (the line reads {w.text('Text6')!r})")

    def test_selection_dragged_into_another_window_leaves_this_line(self):
        source = self.window
        target = self.open_window("target")
        target.select_tab(CHAT_TAB)
        # Side by side, so both entry lines are on screen.
        self.desktop.xdotool("windowmove", "--sync", source.window_id, 0, 0)
        self.desktop.xdotool("windowmove", "--sync", target.window_id, 500, 0)
        source.wait_until_placed()
        target.wait_until_placed()
        source.click("Text6")
        self.fill(source, "hello world", (6, 11))
        tx, ty, twidth, theight = target.control("Text6").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.drag(self.character_centre(source, 8), (tx + twidth // 2, ty + theight // 2))
        wait_until(lambda: target.text("Text6") == "world",
                   f"the other window's entry line to take the word (it reads {target.text('Text6')!r})")
        wait_until(lambda: source.text("Text6") == "hello ",
                   f"the word to leave this line (it reads {source.text('Text6')!r})")


class EntryLineComposeTest(DesktopTestCase):
    def test_compose_sequence_as_the_first_keys_makes_its_letter(self):
        # The input context reads its compose table before the first key
        # comes; the sequence still composes, and nothing else is typed.
        w = self.open_window()
        w.select_tab(CHAT_TAB)
        w.click("Text6")
        w.press("Multi_key", "apostrophe", "e")
        wait_until(lambda: w.text("Text6") == "é", f"the composed letter (the line reads {w.text('Text6')!r})")
        w.press("Multi_key", "quotedbl", "u", "x")
        wait_until(lambda: w.text("Text6") == "éüx", f"the next one (the line reads {w.text('Text6')!r})")
