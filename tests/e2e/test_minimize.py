"""A window without a task bar button that is minimized on a real desktop.

openbox draws a minimize button although the window asks for none; while
the window is minimized it must have a task bar button to come back by.
"""

from e2ecase import DesktopTestCase
from polling import wait_until

SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"
HIDDEN = "_NET_WM_STATE_HIDDEN"


class MinimizeTest(DesktopTestCase):
    def setUp(self):
        self.window = self.open_window()

    def state(self):
        return self.desktop.window_property(self.window.window_id, "_NET_WM_STATE") or ""

    def test_minimized_window_has_a_task_bar_button_until_it_shows_again(self):
        w = self.window
        self.assertIn(SKIP_TASKBAR, self.state())

        self.desktop.xdotool("windowminimize", w.window_id)
        wait_until(lambda: HIDDEN in self.state() and SKIP_TASKBAR not in self.state(),
                   f"the minimized window to have a task bar button (its state: {self.state()!r})")
        self.assertFalse(w.is_active())

        # What a task bar, a pager or Alt+Tab does: activate it.
        w.activate()
        wait_until(lambda: HIDDEN not in self.state() and SKIP_TASKBAR in self.state(),
                   f"the shown window to have no task bar button again (its state: {self.state()!r})")
        self.assertIn("showing", w.states("Label7"))

        # And again: the window can be lost and found as often as the user likes.
        self.desktop.xdotool("windowminimize", w.window_id)
        wait_until(lambda: HIDDEN in self.state() and SKIP_TASKBAR not in self.state(),
                   "the window minimized a second time to have a task bar button")
        w.activate()
        wait_until(lambda: HIDDEN not in self.state() and SKIP_TASKBAR in self.state(),
                   "the window shown a second time to have no task bar button")
