"""One running copy of the built program, used as a person uses it.

It is driven only from outside: real key presses and mouse clicks through
xdotool (XTEST) on its X window, and read only through the accessibility
tree, as a screen reader reads it, and through the window's X properties.
"""

import pyatspi

import screen as atspi
from catalog import Catalog
from polling import end_process, wait_until

# How the accessibility tree names each control, by the control's name in
# the window's design: (role, accessible name in English).
CONTROLS = {
    "SSTab1": (pyatspi.ROLE_PAGE_TAB_LIST, None),  # named after its current tab
    "Frame1": (pyatspi.ROLE_PANEL, "Connection"),
    "Frame2": (pyatspi.ROLE_PANEL, "Client"),
    "Frame3": (pyatspi.ROLE_PANEL, "Server"),
    "Frame4": (pyatspi.ROLE_PANEL, "Chat"),
    "Frame5": (pyatspi.ROLE_PANEL, "Other"),
    "Label1": (pyatspi.ROLE_LABEL, "Are you going to be a client or a server?"),
    "Label2": (pyatspi.ROLE_LABEL, "Port to connect to:"),
    "Label3": (pyatspi.ROLE_LABEL, "Port to listen to:"),
    "Label4": (pyatspi.ROLE_LABEL, "What is your nickname or your handle?"),
    "Label5": (pyatspi.ROLE_LABEL, "IP Address to connet to:"),
    "Label6": (pyatspi.ROLE_LABEL, "Status:"),
    "Option1": (pyatspi.ROLE_RADIO_BUTTON, "Client"),
    "Option2": (pyatspi.ROLE_RADIO_BUTTON, "Server"),
    "Text1": (pyatspi.ROLE_TEXT, "Port to connect to"),
    "Text2": (pyatspi.ROLE_TEXT, "Port to listen to"),
    "Text3": (pyatspi.ROLE_TEXT, "Screen name"),
    "Text4": (pyatspi.ROLE_TEXT, "Server address"),
    "Text5": (pyatspi.ROLE_TEXT, "Chat log"),
    "Text6": (pyatspi.ROLE_TEXT, "Entry line"),
    "Command1": (pyatspi.ROLE_PUSH_BUTTON, "Listen"),
    "Command2": (pyatspi.ROLE_PUSH_BUTTON, "Connect"),
    "Command3": (pyatspi.ROLE_PUSH_BUTTON, "Close"),
    "Image2": (pyatspi.ROLE_IMAGE, "Send text to chat"),
    "Image3": (pyatspi.ROLE_IMAGE, "Close connection"),
    "Image4": (pyatspi.ROLE_IMAGE, "Emoticons"),
}

TITLE = "Kelvanto Chat"
CONNECTION_TAB = "Connection Setup"
CHAT_TAB = "Chat"
DIALOG_ROLES = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)


class ChatWindow:
    # The words it speaks: English unless a language is given.
    words = Catalog()

    def __init__(self, desktop, screen, binary, label, args=(), env_without=(), language=None):
        """Starts the program with its command line args, its environment less env_without,
        in English or, given its name (as in LANGUAGE), another language."""
        self.desktop = desktop
        self.screen = screen
        self.label = label
        if language:
            self.words = Catalog(language)
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
        for key in env_without:
            env.pop(key, None)
        if language:
            env["LANGUAGE"] = language
        self.process = desktop.spawn([binary, *args], f"kelvanto-chat-{label}", env=env)
        self.pid = self.process.pid
        self._controls = {}
        self.window_id = wait_until(self._find_window, f"the {label} window to map")
        self.application = wait_until(lambda: self.screen.application(self.pid),
                                      f"the {label} window in the accessibility tree")
        self.form = wait_until(self._find_form, f"the {label} window's accessible frame")
        self.wait_until_placed()

    def __repr__(self):
        return f"<ChatWindow {self.label} pid {self.pid}>"

    # ---- finding ----

    def _find_window(self):
        self._check_running()
        ids = self.desktop.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid),
                                "--name", f"^{TITLE}$"], check=False).stdout.split()
        if len(ids) == 1 and self.desktop.frame_extents(ids[0]) != (0, 0, 0, 0):
            return ids[0]
        return None

    def _find_form(self):
        for index in range(self.application.childCount):
            child = self.application.getChildAtIndex(index)
            if child.name == TITLE and child.getRole() not in DIALOG_ROLES and "showing" in atspi.states(child):
                return child
        return None

    def wait_until_placed(self):
        """Clicks go where the tree says a control is: waits until the program
        knows where the window manager has put its window."""
        wait_until(self._placed, f"the {self.label} window to be placed")

    def _placed(self):
        self.form.clear_cache()
        return atspi.extents(self.form) == self.desktop.client_geometry(self.window_id)

    def _check_running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the {self.label} program ended with code {self.process.returncode}")

    def control(self, name):
        """The accessible of one control, by its name in the design."""
        # A gone program's accessibles answer with errors that do not say so.
        self._check_running()
        if name not in self._controls:
            self._controls[name] = self._find_control(name)
        accessible = self._controls[name]
        accessible.clear_cache()
        return accessible

    def _find_control(self, name):
        self.form.clear_cache()
        if name == "Label7":
            status = self.words.tr("Form1", "Status")

            def matches(accessible):
                return accessible.getRole() == pyatspi.ROLE_LABEL and accessible.description.startswith(status)
        elif name in ("tab " + self.words.caption(CONNECTION_TAB), "tab " + self.words.caption(CHAT_TAB)):
            def matches(accessible):
                return accessible.getRole() == pyatspi.ROLE_PAGE_TAB and accessible.name == name[4:]
        else:
            role, accessible_name = CONTROLS[name]
            if accessible_name is not None:
                accessible_name = self.words.caption(accessible_name)

            def matches(accessible):
                return accessible.getRole() == role and (accessible_name is None or accessible.name == accessible_name)
        found = [accessible for accessible in atspi.walk(self.form) if matches(accessible)]
        if len(found) != 1:
            raise AssertionError(f"{len(found)} accessibles match {name} in the {self.label} window: "
                                 f"{[atspi.describe(a) for a in found]}")
        return found[0]

    def design_name(self, accessible):
        """The design's name of a control, given its accessible, or None."""
        for name in list(CONTROLS) + ["Label7"]:
            try:
                if self.control(name).path == accessible.path:
                    return name
            except AssertionError:
                continue
        return None

    # ---- reading ----

    def states(self, name):
        return atspi.states(self.control(name))

    def text(self, name):
        return atspi.text(self.control(name))

    def status(self):
        """What the status line says."""
        return self.control("Label7").name

    def chat_log(self):
        return self.text("Text5")

    def current_tab(self):
        """The caption of the current tab.

        Qt 6.4 marks no tab "selected": it names the tab list after its
        current tab and gives that tab the "focused" state, and that is what
        a screen reader has to go by.
        """
        tabs = self.control("SSTab1")
        marked = [tab.name for tab in atspi.walk(tabs)
                  if tab.getRole() == pyatspi.ROLE_PAGE_TAB and "focused" in atspi.states(tab)]
        return tabs.name if marked == [tabs.name] else None

    def focused_control(self):
        """The design's name of the control that has the keyboard focus."""
        self.form.clear_cache()
        tabs = self.control("SSTab1")
        tab_strip = (tabs.path, tabs.parent.path)
        for accessible in atspi.walk(self.form):
            if accessible.getRole() == pyatspi.ROLE_PAGE_TAB or "focused" not in atspi.states(accessible):
                continue
            if accessible.path in tab_strip:
                return "SSTab1"
            return self.design_name(accessible) or atspi.describe(accessible)
        return None

    def wait_for_status(self, expected, timeout=30):
        wait_until(lambda: self.status() == expected, f"the {self.label} status line to read {expected!r}",
                   timeout=timeout)

    def wait_for_chat_log(self, expected, timeout=30):
        wait_until(lambda: self.chat_log() == expected,
                   f"the {self.label} chat log to read {expected!r} (it reads {self.chat_log()!r})",
                   timeout=timeout)

    def is_active(self):
        return self.desktop.is_active(self.window_id)

    # ---- acting ----

    def activate(self):
        """Brings the window to the front with the keyboard focus, as a click on it would."""
        self._check_running()
        # Always asked: window ids are used again by the X server, so a
        # stale "active" may name a window that has gone.
        self.desktop.run(["xdotool", "windowactivate", "--sync", self.window_id], check=False)
        wait_until(self.is_active, f"the {self.label} window to be active")

    def click_at(self, x, y):
        self.desktop.move_pointer(x, y)
        self.desktop.xdotool("click", "1")

    def click(self, name):
        """A left click in the middle of a control, as a person makes it."""
        self.activate()
        accessible = self.control(name)
        if "showing" not in atspi.states(accessible):
            raise AssertionError(f"{name} of the {self.label} window is not on screen to be clicked")
        x, y, width, height = atspi.extents(accessible)
        self.click_at(x + width // 2, y + height // 2)

    def press(self, *keys):
        """Key presses into the window, e.g. "Return", "alt+l", "shift+Tab"."""
        self.activate()
        self.desktop.xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        self.activate()
        self.desktop.xdotool("type", "--delay", "30", "--", text)

    def type_into(self, name, text):
        """Types at the end of a box that has the focus, and waits until it shows.

        xdotool types a character that the keyboard map lacks by mapping it
        to a spare key first, and the first such key press after a change of
        the map can be lost; such a character is typed again until it shows.
        """
        expected = self.text(name)
        for run in _runs(text):
            expected += run
            tries = 1 if run.isascii() else 3
            for attempt in range(1, tries + 1):
                self.type(run)
                try:
                    wait_until(lambda: self.text(name) == expected,
                               f"{name} of the {self.label} window to read {expected!r}",
                               timeout=30 if attempt == tries else 3)
                    break
                except AssertionError:
                    if attempt == tries or self.text(name) != expected[:-len(run)]:
                        raise

    def set_text(self, name, value):
        """Replaces a box's text by clicking into it and typing, as a person does."""
        self.click(name)
        wait_until(lambda: "focused" in self.states(name), f"{name} to take the focus")
        self.press("ctrl+a", "BackSpace")
        wait_until(lambda: self.text(name) == "", f"{name} of the {self.label} window to be empty")
        self.type_into(name, value)

    def select_tab(self, caption):
        self.click("tab " + caption)
        wait_until(lambda: self.current_tab() == caption, f"the {caption} tab to be current")

    def choose_emoticon(self, caption):
        """Clicks the emoticon picture and then the entry in the pop-up menu."""
        self.screen.forget_popups(self.pid)
        self.click("Image4")
        menu = wait_until(lambda: self.screen.showing_popup(self.pid), "the emoticon menu to pop up")
        self.click_menu_entry(menu, caption)

    def click_menu_entry(self, menu, caption):
        entries = [entry for entry in atspi.walk(menu) if entry.getRole() == pyatspi.ROLE_MENU_ITEM]
        chosen = [entry for entry in entries if entry.name == caption]
        if len(chosen) != 1:
            raise AssertionError(f"the menu has no single entry {caption!r}: {[e.name for e in entries]}")
        x, y, width, height = atspi.extents(chosen[0])
        self.click_at(x + width // 2, y + height // 2)
        wait_until(lambda: self.screen.showing_popup(self.pid) is None, "the emoticon menu to close")

    def message_box(self, timeout=30):
        """Waits for the window's next message box and gives it."""
        def find():
            self._check_running()
            application = self.screen.application(self.pid)
            for index in range(application.childCount):
                child = application.getChildAtIndex(index)
                if child.getRole() in DIALOG_ROLES and "showing" in atspi.states(child):
                    return MessageBox(self, child)
            return None
        return wait_until(find, f"a message box of the {self.label} window", timeout=timeout)

    def has_message_box(self):
        application = self.screen.application(self.pid)
        return any(application.getChildAtIndex(i).getRole() in DIALOG_ROLES
                   for i in range(application.childCount))

    def close(self):
        """Closes the window with the window manager's key, as a person does."""
        self.press("alt+F4")
        wait_until(lambda: self.process.poll() is not None, f"the {self.label} program to end")

    def screenshot(self, path):
        """The window on screen with its frame, the pointer out of the way."""
        self.activate()
        self.desktop.move_pointer(0, 0)
        return self.desktop.screenshot(self.window_id, path)

    def stop(self):
        end_process(self.process)
        # Until the window manager has let go of the window, it may yet hand
        # the focus to the next window that maps.
        wait_until(lambda: self.window_id not in self.desktop.managed_windows(),
                   f"the window manager to let go of the {self.label} window")


def _runs(text):
    """The text cut into runs of ASCII and single other characters."""
    runs = []
    for character in text:
        if character.isascii() and runs and runs[-1].isascii():
            runs[-1] += character
        else:
            runs.append(character)
    return runs


class MessageBox:
    """A message box of a ChatWindow, as the screen shows it."""

    def __init__(self, window, accessible):
        self.window = window
        self.accessible = accessible
        self.title = accessible.name
        self.window_id = wait_until(self._find_window, f"the X window of the box {self.title!r}")

    def _find_window(self):
        ids = self.window.desktop.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.window.pid),
                                       "--name", f"^{self.title}$"], check=False).stdout.split()
        ids = [i for i in ids if i != self.window.window_id]
        return ids[0] if len(ids) == 1 else None

    @property
    def texts(self):
        """The labels the box shows."""
        self.accessible.clear_cache()
        return [a.name for a in atspi.walk(self.accessible) if a.getRole() == pyatspi.ROLE_LABEL and a.name]

    @property
    def buttons(self):
        self.accessible.clear_cache()
        return [a.name for a in atspi.walk(self.accessible) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]

    def net_wm_state(self):
        return self.window.desktop.window_property(self.window_id, "_NET_WM_STATE") or ""

    def is_active(self):
        return self.window.desktop.is_active(self.window_id)

    def press(self, key):
        """A key press into the box, once it has the keyboard focus."""
        wait_until(self.is_active, f"the box {self.title!r} to have the keyboard focus")
        self.window.desktop.xdotool("key", key)

    def wait_gone(self):
        wait_until(lambda: not self.window.has_message_box(), f"the box {self.title!r} to close")
        wait_until(lambda: self._find_window() is None, f"the X window of the box {self.title!r} to go")
