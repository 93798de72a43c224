"""Editing rules.yaml while the desktop program runs under Wine: a new rule shortcut is put to
the user in a Yes/No box whose default is No; No (Return) keeps the rulebook in force and its
shortcuts, Yes (y) registers the new shortcut, writes last-good.yaml byte for byte and the new
rule runs; an edit that does not compile changes nothing and its message is shown by "View
last error…"."""
import json
import os

import desktop_app
import harness
import tray_driver
from desktop_app import MOD_ALT, MOD_CONTROL

BOOK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
"""
WITH_RESTORE = BOOK + b"""  - {id: small, trigger: {exact: small}, action: restore, shortcut: Ctrl+Alt+R}
"""
ASKED = ("Enable these global shortcuts?  (1 of 1)\n\nCtrl+Alt+R   small   restore\n\n"
         "All groups must be approved to apply this rulebook.")
BROKEN = b"version: 1\nrules: [\n"
REJECTED = "Edit rejected. See Options for details"


def status(app, text):
    harness.wait_for(f'the status "{text}"',
                     lambda: (w := app.windows()) and w["status_text"] == text)


def notepad_in_front(app):
    harness.wait_for("Notepad in the foreground", lambda: (
        n := app.ask("notepad", "activate")) and n["foreground"] == "Notepad")


def zoomed(app, want):
    harness.wait_for(f"Notepad zoomed={want}", lambda: (n := app.ask("notepad")) and
                     n["zoomed"] == want)


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        app = desktop_app.App(d)
        app.write("last-good.yaml", BOOK)
        app.write("rules.yaml", BOOK)
        launch = app.start("--tray")
        app.running()
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("M"))

        # No, the default button, by Return: nothing in force changes.
        tray_driver.save(app, "rules.yaml", WITH_RESTORE)
        asked = tray_driver.wait_box(app, "the approval box")
        assert asked == ASKED, asked
        tray_driver.answer(d, app, "Return")
        status(app, REJECTED)
        assert app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("R")), "declined shortcut registered"
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("M")), "old shortcut lost"
        assert app.bytes_of("last-good.yaml") == BOOK, "last-good.yaml changed"

        # Saved once more, the edit is asked about again; Yes by y applies it.
        edited = b"# approved\n" + WITH_RESTORE
        tray_driver.save(app, "rules.yaml", edited)
        asked = tray_driver.wait_box(app, "the approval box again")
        assert asked == ASKED, asked
        tray_driver.answer(d, app, "y")
        status(app, "Loaded 2 rules   /   Ctrl+Space")
        assert app.bytes_of("last-good.yaml") == edited, app.bytes_of("last-good.yaml")
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("R")), "new shortcut missing"
        assert not os.path.exists(app.path("last-good.new"))

        # The new rule runs: maximized by the old rule, restored by the new one.
        notepad_in_front(app)
        d.keys("ctrl+alt+m")
        zoomed(app, "1")
        d.keys("ctrl+alt+r")
        zoomed(app, "0")
        records = harness.wait_for("two journal lines",
                                   lambda: (j := app.journal()) and len(j) >= 2 and j)
        last = json.loads(records[1])
        assert last["action"] == "restore" and last["outcome"] == "verified", records

        # An edit that does not compile: no box, nothing changes, the message is kept.
        tray_driver.save(app, "rules.yaml", BROKEN)
        status(app, REJECTED)
        assert tray_driver.box(app)["boxes"] == "0", "a box for a broken edit"
        assert app.bytes_of("last-good.yaml") == edited, "last-good.yaml changed"
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("R")), "shortcut lost"
        message = tray_driver.compiler_message(app.path("rules.yaml"))
        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "View last error", tray_driver.MENU_WITH_ERROR)
        shown = tray_driver.wait_box(app, "the last error")
        assert shown == message, (shown, message)
        tray_driver.answer(d, app, "Return")

        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Exit Pellmoran", tray_driver.MENU_WITH_ERROR)
        assert launch.exit_status() == "0"
        harness.wait_for("every process of the program to end", lambda: app.processes() == 0)


if __name__ == "__main__":
    harness.main(test)
