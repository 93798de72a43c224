"""The desktop program's tray icon, Options menu and message boxes as a user reaches them: the
icon found in the system tray and clicked, menu items chosen with the arrow keys or the mouse,
boxes read through the probe and answered with keys or clicks."""
import desktop_app
import harness

# The Options menu's items in order while no reload error is held and the palette holds no
# target (separators are skipped by the arrow keys).
MENU = ["Open Pellmoran", "Pause commands", "Edit rules and shortcuts", "Reload rulebook",
        "Open local history", "Clear history", "Test monitor capture", "About and shortcuts",
        "Exit Pellmoran"]
# "View last error…" follows "Reload rulebook" while an error is held.
MENU_WITH_ERROR = MENU[:4] + ["View last error"] + MENU[4:]


def answer(desktop, app, key):
    """Answers the open box with a key, as a user at the keyboard would."""
    desktop.focus()
    desktop.keys(key)
    app.box_closed()


def click_button(desktop, app, label):
    """Answers the open box by clicking one of its buttons ("Yes", "No", "OK", "Cancel")."""
    x, y = app.box_shown()["button_" + label].split(",")
    desktop.click(x, y)
    app.box_closed()


def icon_in_reach(app, what="the tray icon"):
    """The one tray icon once a user could click it: shown, its picture drawn, and a click at
    its centre reaching it."""
    tray = app.tray(what, lambda t: t.shown and all(i.hit for i in t.shown) and t.drawn,
                    raised=True)
    assert len(tray.shown) == 1, tray
    return tray.shown[0]


def tray_empty(app):
    """Waits until the tray shows no icon: it hides its window then."""
    app.tray("the tray without an icon", lambda t: t.found and not t.visible)


def icon_count(app):
    """The icons in the system tray window, one child window each."""
    tray = app.tray()
    assert tray and tray.found, tray
    return tray.icons


def right_click_icon(desktop, app):
    """Right-clicks the program's tray icon; returns the Options menu's rectangle."""
    icon = icon_in_reach(app)
    desktop.click(icon.x, icon.y, button=3)
    return app.menu_shown()


def click_last_item(desktop, app):
    """Clicks the last item of the tray icon's Options menu, as a user does with the mouse."""
    left, _, _, bottom = right_click_icon(desktop, app)
    # Inside the last item, whatever the item height: above the menu's lower border.
    desktop.click(left + 24, bottom - 8)
    app.menu_closed()


def open_from_palette_corner(desktop, app):
    """WM_OPEN_OPTIONS, what a click in the palette's Options corner posts."""
    desktop.focus()
    app.post(desktop_app.WM_OPEN_OPTIONS)
    app.menu_shown()


def choose(desktop, app, item, items=MENU):
    """Picks an item of the open menu with the arrow keys and Return."""
    index = items.index(item)
    # A click leaves X's keyboard focus where the desktop's keys do not reach the menu.
    desktop.focus()
    desktop.keys(*(["Down"] * (index + 1)), "Return")
    app.menu_closed()


def dismiss(desktop, app):
    """Closes the open menu with Esc, choosing nothing."""
    desktop.focus()
    desktop.keys("Escape")
    app.menu_closed()


def save(app, name, data):
    """Saves a profile file in one step, as an editor that writes beside it and renames does, so
    that the program never reads it half written."""
    harness.write_whole(app.path(name), data, part_suffix=".saving")
