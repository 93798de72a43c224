"""The desktop program's tray icon, Options menu and message boxes as a user reaches them: the
icon found where the system tray draws it and right-clicked, menu items chosen with the arrow
keys, boxes read through the app probe and answered with keys."""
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


def tray_icon(app):
    """The centre of the icon drawn in the system tray window, or None when none is drawn."""
    t = app.ask("tray")
    if not t or t.get("found") != "1" or t.get("icon") != "1":
        return None
    return int(t["x"]), int(t["y"])


def tray_empty(app):
    """The tray shows no icon: it hides its window then."""
    t = app.ask("tray")
    return t is not None and t.get("found") == "1" and t.get("visible") == "0"


def right_click_icon(desktop, app):
    x, y = harness.wait_for("the tray icon", lambda: tray_icon(app))
    desktop.click(x, y, button=3)
    app.menu_shown()


def open_from_palette_corner(desktop, app):
    """WM_OPEN_OPTIONS, what a click in the palette's Options corner posts."""
    desktop.focus()
    app.post(0x8016)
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


def compiler_message(path):
    """The compiler's message for a rulebook file, as the checker reports it on its error
    stream."""
    r = harness.run(["wine", desktop_app.CHECKER, harness.to_windows_path(path)], timeout=60)
    assert r.returncode == 1 and r.stderr.strip(), (r.returncode, r.stdout, r.stderr)
    return r.stderr.strip()


def save(app, name, data):
    """Saves a profile file in one step, as an editor that writes beside it and renames does, so
    that the program never reads it half written."""
    harness.write_whole(app.path(name), data, part_suffix=".saving")
