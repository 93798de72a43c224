"""The desktop program's tray icon, Options menu and message boxes as a user reaches them: the
icon found where the system tray draws it and right-clicked, menu items chosen with the arrow
keys, boxes read through the app probe and answered with keys."""
import os
import subprocess

import desktop_app
import harness

CHECKER = os.path.join(harness.BINARY, "src", "bin", "pellmoran-check", "pellmoran-check.exe")

# The Options menu's items in order while no reload error is held and the palette holds no
# target (separators are skipped by the arrow keys).
MENU = ["Open Pellmoran", "Pause commands", "Edit rules and shortcuts", "Reload rulebook",
        "Open local history", "Clear history", "Test monitor capture", "About and shortcuts",
        "Exit Pellmoran"]
# "View last error…" follows "Reload rulebook" while an error is held.
MENU_WITH_ERROR = MENU[:4] + ["View last error"] + MENU[4:]


def start_with(app, name, value, *args):
    """Starts the program as App.start does, with one more environment variable set."""
    out = app._out()
    p = subprocess.Popen(["wine", desktop_app.APP_PROBE, harness.to_windows_path(out),
                          "launch-env", name, value, harness.to_windows_path(app.local),
                          harness.to_windows_path(desktop_app.PELLMORAN), *args],
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    app.desktop.processes.append(p)
    return desktop_app.Launch(app, out, p)


def box(app):
    return app.ask("box")


def wait_box(app, what="a message box"):
    b = harness.wait_for(what, lambda: (b := box(app)) and b["boxes"] == "1" and b)
    return b["text"].replace("\\n", "\n")


def no_box(app):
    harness.wait_for("the box to close", lambda: (b := box(app)) and b["boxes"] == "0")


def answer(desktop, app, key):
    """Answers the open box with a key, as a user at the keyboard would."""
    desktop.focus()
    desktop.keys(key)
    no_box(app)


def click_button(desktop, app, label):
    """Answers the open box by clicking one of its buttons ("Yes", "No", "OK", "Cancel")."""
    b = harness.wait_for("a message box", lambda: (b := box(app)) and b["boxes"] == "1" and b)
    x, y = b["button_" + label].split(",")
    win = desktop.focus()
    r = harness.run(["xdotool", "mousemove", "--window", win, x, y, "click", "1"])
    assert r.returncode == 0, r.stderr
    no_box(app)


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


def menu_open(app):
    m = app.ask("menu")
    return m is not None and m["menus"] == "1"


def right_click_icon(desktop, app):
    x, y = harness.wait_for("the tray icon", lambda: tray_icon(app))
    win = desktop.focus()
    r = harness.run(["xdotool", "mousemove", "--window", win, str(x), str(y), "click", "3"])
    assert r.returncode == 0, r.stderr
    harness.wait_for("the Options menu", lambda: menu_open(app))


def open_from_palette_corner(desktop, app):
    """WM_OPEN_OPTIONS, what a click in the palette's Options corner posts."""
    desktop.focus()
    app.post(0x8016)
    harness.wait_for("the Options menu", lambda: menu_open(app))


def choose(desktop, app, item, items=MENU):
    """Picks an item of the open menu with the arrow keys and Return."""
    index = items.index(item)
    # A click leaves X's keyboard focus where the desktop's keys do not reach the menu.
    desktop.focus()
    desktop.keys(*(["Down"] * (index + 1)), "Return")
    harness.wait_for("the menu to close", lambda: not menu_open(app))


def dismiss(desktop, app):
    """Closes the open menu with Esc, choosing nothing."""
    desktop.focus()
    desktop.keys("Escape")
    harness.wait_for("the menu to close", lambda: not menu_open(app))


def compiler_message(path):
    """The compiler's message for a rulebook file, as the checker reports it on its error
    stream."""
    r = harness.run(["wine", CHECKER, harness.to_windows_path(path)], timeout=60)
    assert r.returncode == 1 and r.stderr.strip(), (r.returncode, r.stdout, r.stderr)
    return r.stderr.strip()


def save(app, name, data):
    """Saves a profile file in one step, as an editor that writes beside it and renames does, so
    that the program never reads it half written."""
    part = app.path(name + ".saving")
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, app.path(name))
