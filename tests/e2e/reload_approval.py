"""Editing rules.yaml while the desktop program runs under Wine: a new rule shortcut is put to
the user in a Yes/No box whose default is No; No (Return) keeps the rulebook in force and its
shortcuts, Yes (y) registers the new shortcut, writes last-good.yaml byte for byte and the new
rule runs; an edit that does not compile changes nothing and its message is shown by "View
last error…"."""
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


def test():
    with harness.Desktop() as d:
        app, launch = desktop_app.over_notepad(d, BOOK)
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("M"))

        # No, the default button, by Return: nothing in force changes.
        tray_driver.save(app, "rules.yaml", WITH_RESTORE)
        asked = app.box_text("the approval box")
        assert asked == ASKED, asked
        tray_driver.answer(d, app, "Return")
        app.status_text(REJECTED)
        assert app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("R")), "declined shortcut registered"
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("M")), "old shortcut lost"
        assert app.bytes_of("last-good.yaml") == BOOK, "last-good.yaml changed"

        # Saved once more, the edit is asked about again; Yes by y applies it.
        edited = b"# approved\n" + WITH_RESTORE
        tray_driver.save(app, "rules.yaml", edited)
        asked = app.box_text("the approval box again")
        assert asked == ASKED, asked
        tray_driver.answer(d, app, "y")
        app.status_text("Loaded 2 rules   /   Ctrl+Space")
        assert app.bytes_of("last-good.yaml") == edited, app.bytes_of("last-good.yaml")
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("R")), "new shortcut missing"
        assert not os.path.exists(app.path("last-good.new"))

        # The new rule runs: maximized by the old rule, restored by the new one.
        app.notepad_in_front()
        d.keys("ctrl+alt+m")
        app.zoomed("1")
        app.run_done("big")
        d.keys("ctrl+alt+r")
        app.zoomed("0")
        records = app.records(2)
        last = records[1]
        assert last["action"] == "restore" and last["outcome"] == "verified", records

        # An edit that does not compile: no box, nothing changes, the message is kept.
        tray_driver.save(app, "rules.yaml", BROKEN)
        app.status_text(REJECTED)
        assert app.box()["boxes"] == "0", "a box for a broken edit"
        assert app.bytes_of("last-good.yaml") == edited, "last-good.yaml changed"
        assert not app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("R")), "shortcut lost"
        message = app.compiler_message("rules.yaml")
        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "View last error", tray_driver.MENU_WITH_ERROR)
        shown = app.box_text("the last error")
        assert shown == message, (shown, message)
        # A box opened from the menu may not get Wine's keyboard input (a loaded run lost the
        # Return), so it is closed with a click on its button.
        tray_driver.click_button(d, app, "OK")

        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Exit Pellmoran", tray_driver.MENU_WITH_ERROR)
        assert launch.exit_status() == "0"
        app.ended()


if __name__ == "__main__":
    harness.main(test)
