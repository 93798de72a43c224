"""Global shortcuts of the desktop program under Wine: a rule's shortcut pressed with xdotool
maximizes Notepad and journals one shortcut run; a display change while nothing runs does not
pause, a session lock does; and a palette shortcut that another process holds falls back past a
combination that a rule binds, leaving its notice."""
import json

import desktop_app
import harness
from desktop_app import MOD_CONTROL, MOD_SHIFT, MOD_ALT, VK_SPACE

RULEBOOK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: small, trigger: {exact: small}, action: restore, shortcut: Ctrl+Alt+R}
"""

BINDS_FIRST_FALLBACK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+Space}
"""


def notepad_in_front(app):
    return harness.wait_for("Notepad in the foreground", lambda: (
        n := app.ask("notepad", "activate")) and n["foreground"] == "Notepad" and n)


def zoomed(app, want):
    return harness.wait_for(f"Notepad {'maximized' if want else 'restored'}",
                            lambda: (n := app.ask("notepad")) and n["zoomed"] == want)


def runs(app, count):
    lines = harness.wait_for(f"{count} journal lines",
                             lambda: (j := app.journal()) and len(j) >= count and j)
    return [json.loads(line) for line in lines]


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        app = desktop_app.App(d)
        app.write("last-good.yaml", RULEBOOK)
        app.write("rules.yaml", RULEBOOK)
        launch = app.start("--tray")
        app.running()
        d.focus()
        notepad_in_front(app)

        d.keys("ctrl+alt+m")
        zoomed(app, "1")
        records = runs(app, 1)
        assert len(records) == 1, records
        assert records[0]["trigger"] == "shortcut" and records[0]["action"] == "maximize", records
        assert records[0]["outcome"] == "verified", records

        # A display change while nothing runs closes the palette but does not pause.
        app.post(desktop_app.WM_DISPLAYCHANGE)
        d.keys("ctrl+alt+r")
        zoomed(app, "0")
        records = runs(app, 2)
        assert records[1]["action"] == "restore" and records[1]["outcome"] == "verified", records

        # Locking the session pauses commands: the next shortcut is refused and runs nothing.
        app.post(desktop_app.WM_WTSSESSION_CHANGE, desktop_app.WTS_SESSION_LOCK)
        notepad_in_front(app)
        d.keys("ctrl+alt+m")
        harness.wait_for("the paused refusal", lambda: (
            w := app.windows()) and w["status_text"] == "Paused. Resume in Options")
        assert app.ask("notepad")["zoomed"] == "0"
        assert len(app.journal()) == 2
        app.exit(launch)
        assert app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("M"))

        # Ctrl+Space held elsewhere, and the first fallback bound by a rule: the palette takes the
        # second fallback and the rule keeps its own combination.
        held = desktop_app.App(d)
        held.write("last-good.yaml", BINDS_FIRST_FALLBACK)
        held.write("rules.yaml", BINDS_FIRST_FALLBACK)
        held.hold(MOD_CONTROL, VK_SPACE)
        launch = held.start("--tray")
        held.running()
        notice = "Ctrl+Space is taken. Using Ctrl+Shift+Space. Edit rules to remap."
        harness.wait_for("the fallback notice", lambda: (
            w := held.windows()) and w["status_text"] == notice)
        assert not held.shortcut_free(MOD_CONTROL | MOD_SHIFT, VK_SPACE)
        assert not held.shortcut_free(MOD_CONTROL | MOD_ALT, VK_SPACE)
        held.exit(launch)
        assert held.shortcut_free(MOD_CONTROL | MOD_SHIFT, VK_SPACE)
        assert held.shortcut_free(MOD_CONTROL | MOD_ALT, VK_SPACE)


if __name__ == "__main__":
    harness.main(test)
