"""The window as it first shows on a real desktop, with a window manager."""

import ipaddress
import os
import subprocess

import desktop as desktop_module
from chatwindow import CHAT_TAB, CONNECTION_TAB, TITLE
from e2ecase import DesktopTestCase
from peers import free_tcp_port
from polling import wait_until
from screen import walk

CLIENT_WIDTH, CLIENT_HEIGHT = 403, 531

# _MOTIF_WM_HINTS bits: what the program asks of the window manager.
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x08, 0x10
MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x20, 0x40


class FirstShowTest(DesktopTestCase):
    def setUp(self):
        self.window = self.open_window()
        self.x = self.desktop.window_property
        self.wid = self.window.window_id

    def test_window_has_its_title_size_and_place(self):
        self.assertIn(f'= "{TITLE}"', self.x(self.wid, "_NET_WM_NAME"))
        self.assertEqual(self.window.form.name, TITLE)
        x, y, width, height = self.desktop.client_geometry(self.wid)
        self.assertEqual((width, height), (CLIENT_WIDTH, CLIENT_HEIGHT))
        # The client area stands in the middle of the screen.
        centre_x, centre_y = x + width / 2, y + height / 2
        self.assertLessEqual(abs(centre_x - desktop_module.SCREEN_WIDTH / 2), 1, (x, y))
        self.assertLessEqual(abs(centre_y - desktop_module.SCREEN_HEIGHT / 2), 1, (x, y))

    def test_window_is_fixed_in_size_without_maximize_and_not_in_the_task_bar(self):
        hints = self.x(self.wid, "WM_NORMAL_HINTS")
        self.assertIn(f"program specified minimum size: {CLIENT_WIDTH} by {CLIENT_HEIGHT}", hints)
        self.assertIn(f"program specified maximum size: {CLIENT_WIDTH} by {CLIENT_HEIGHT}", hints)
        actions = self.x(self.wid, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        self.assertNotIn("MAXIMIZE", actions)
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions)
        # What the program itself asks for: no minimize and no maximize.
        functions, decorations = self._motif_hints()
        self.assertFalse(functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE), hex(functions))
        self.assertFalse(decorations & (MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE), hex(decorations))
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", self.x(self.wid, "_NET_WM_STATE"))

    def _motif_hints(self):
        value = self.x(self.wid, "_MOTIF_WM_HINTS")
        flags, functions, decorations = (int(v, 16) for v in value.split("=", 1)[1].split(",")[:3])
        self.assertEqual(flags & 0x3, 0x3, "the hints give functions and decorations")
        return functions, decorations

    def test_person_cannot_maximize_or_resize_the_window(self):
        frame_x, frame_y, frame_width, _ = self.desktop.frame_geometry(self.wid)
        left, _, top, _ = self.desktop.frame_extents(self.wid)
        # A double click on the title bar maximizes a window in openbox, and
        # Alt with the right button dragged resizes it.
        title_x, title_y = frame_x + frame_width // 3, frame_y + top // 2
        self.window.activate()
        self.desktop.move_pointer(title_x, title_y)
        self.desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        centre_x, centre_y = frame_x + frame_width // 2, frame_y + 200
        self.desktop.move_pointer(centre_x, centre_y)
        self.desktop.xdotool("keydown", "alt", "mousedown", "3")
        self.desktop.move_pointer(centre_x + 150, centre_y + 150)
        self.desktop.xdotool("mouseup", "3", "keyup", "alt")
        # The window manager takes requests in order: once the move below is
        # done, so are the gestures above.
        self.desktop.xdotool("windowmove", self.wid, 100, 100)
        wait_until(lambda: self.desktop.client_geometry(self.wid)[:2] != (frame_x + left, frame_y + top),
                   "the window to move")
        self.assertEqual(self.desktop.client_geometry(self.wid)[2:], (CLIENT_WIDTH, CLIENT_HEIGHT))
        self.assertNotIn("MAXIMIZED", self.x(self.wid, "_NET_WM_STATE"))

    def test_window_opens_on_connection_setup_in_the_client_role(self):
        w = self.window
        self.assertEqual(w.current_tab(), CONNECTION_TAB)
        # The person can type at once: the window has the keyboard focus, on
        # the first control of the tab order.
        wait_until(w.is_active, "the window to take the keyboard focus")
        self.assertEqual(wait_until(w.focused_control, "the focus in the window"), "SSTab1")
        for shown in ("Frame1", "Label6", "Label7", "Option1", "Command1"):
            self.assertIn("showing", w.states(shown), shown)
        for hidden in ("Frame4", "Frame5", "Text5", "Text6", "Image2"):
            self.assertNotIn("showing", w.states(hidden), hidden)
        self.assertEqual(w.status(), "")
        self.assertIn("checked", w.states("Option1"))
        self.assertNotIn("checked", w.states("Option2"))
        for enabled in ("Frame2", "Label2", "Text1", "Text3", "Text4", "Command1", "Command2", "Command3"):
            self.assertIn("enabled", w.states(enabled), enabled)
        for disabled in ("Frame3", "Label3", "Text2"):
            self.assertNotIn("enabled", w.states(disabled), disabled)
        self.assertEqual((w.text("Text1"), w.text("Text2"), w.text("Text3")), ("1234", "1234", "Guest"))
        self.assert_own_address(w.text("Text4"))
        roles = {accessible.getRoleName() for accessible in walk(w.form)}
        self.assertNotIn("menu bar", roles)
        self.assertEqual(w.text("Text5"), "")

    def assert_own_address(self, shown):
        """An IPv4 address of this machine, loopback only when it has no other."""
        self.assertEqual(ipaddress.ip_address(shown).version, 4)
        addresses = subprocess.run(["hostname", "-I"], capture_output=True, text=True).stdout.split()
        own = {a for a in addresses if ipaddress.ip_address(a).version == 4}
        if own:
            self.assertIn(shown, own, "the machine's own address, not loopback")
        else:
            self.assertEqual(shown, "127.0.0.1")

    def test_tabs_switch_the_panels_and_keep_the_status_line(self):
        w = self.window
        port = free_tcp_port()
        self.listen(w, port)
        w.select_tab(CHAT_TAB)
        self.assertIn("showing", w.states("Frame4"))
        for gone in ("Frame1", "Label7", "Label6"):
            self.assertNotIn("showing", w.states(gone), gone)
        w.select_tab(CONNECTION_TAB)
        self.assertIn("showing", w.states("Label7"))
        self.assertEqual(w.status(), f"Listening for a connection on port {port}")

    def test_screenshot_of_the_first_show(self):
        path = self.window.screenshot(self.output_path("screenshots", "first-show.png"))
        self.assertGreater(os.path.getsize(path), 1000)

    def test_qt_display_option_opens_the_window_where_no_DISPLAY_is_set(self):
        # The program reads its command line before Qt starts: Qt's own
        # options must still reach Qt.
        other = self.open_window("display-option", args=["-display", self.desktop.display],
                                 env_without=["DISPLAY"])
        self.assertEqual(other.form.name, TITLE)
        self.assertEqual(other.current_tab(), CONNECTION_TAB)
