"""Reading the screen as a screen reader does: through AT-SPI.

Import this only once the desktop runs: pyatspi finds the accessibility bus
through the session bus when it is first used.
"""

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

import polling  # noqa: E402


def walk(accessible):
    """The accessible and everything below it, depth first."""
    yield accessible
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def states(accessible):
    """The names of the accessible's states: "enabled", "showing", ..."""
    return {pyatspi.stateToString(state) for state in accessible.getState().getStates()}


def text(accessible):
    return accessible.queryText().getText(0, -1)


def extents(accessible):
    """(x, y, width, height) on the screen."""
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def action_names(accessible):
    try:
        actions = accessible.queryAction()
    except NotImplementedError:
        return []
    return [actions.getName(index) for index in range(actions.nActions)]


def do_action(accessible, name):
    actions = accessible.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) == name:
            return actions.doAction(index)
    raise AssertionError(f"{describe(accessible)} has no action {name!r}; it has {action_names(accessible)}")


def describe(accessible):
    try:
        return f"{accessible.getRoleName()} {accessible.name!r}"
    except Exception:  # noqa: BLE001 - only for messages
        return repr(accessible)


class Screen:
    """The accessibility tree of the desktop, and the pop-up menus it shows.

    Qt leaves pop-up menus out of the tree; a screen reader learns of them
    from the event that says a menu is showing, and so does this reader.
    """

    def __init__(self):
        self._context = GLib.MainContext.default()
        self._popups = []
        pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")
        polling.add_idle_hook(self.pump)

    def pump(self):
        """Takes in the events that have arrived."""
        while self._context.iteration(False):
            pass

    def _on_showing(self, event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_POPUP_MENU:
                self._popups.append((event.source.get_process_id(), event.source))
        except Exception:  # noqa: BLE001 - a menu gone before we looked
            pass

    def application(self, pid):
        """The accessible application of process pid, or None."""
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                if application is not None and application.get_process_id() == pid:
                    application.clear_cache()
                    return application
            except Exception:  # noqa: BLE001 - an application that just ended
                continue
        return None

    def forget_popups(self, pid):
        self.pump()
        self._popups = [(owner, menu) for owner, menu in self._popups if owner != pid]

    def showing_popup(self, pid):
        """The newest pop-up menu of process pid that is on screen, or None."""
        for owner, menu in reversed(self._popups):
            if owner != pid:
                continue
            try:
                menu.clear_cache()
                if "showing" in states(menu):
                    return menu
            except Exception:  # noqa: BLE001 - closed meanwhile
                continue
        return None
