"""Global shortcuts of the desktop program under Wine: a rule's shortcut pressed with xdotool
maximizes Notepad and journals one shortcut run; a display change while nothing runs does not
pause; a shortcut message queued before a reload moved its rule runs no other rule; a session
lock pauses; and a palette shortcut that another process holds falls back past a combination that
a rule binds, leaving its notice."""
import desktop_app
import harness
from desktop_app import MOD_CONTROL, MOD_SHIFT, MOD_ALT, VK_SPACE

RULEBOOK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: small, trigger: {exact: small}, action: restore, shortcut: Ctrl+Alt+R}
"""

# The same two rules in each other's places, which asks no approval.
SWAPPED = b"""version: 1
# small first now
rules:
  - {id: small, trigger: {exact: small}, action: restore, shortcut: Ctrl+Alt+R}
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
"""

WM_HOTKEY = 0x312
HOTKEY_RULE_BASE = 100

BINDS_FIRST_FALLBACK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+Space}
"""


def test():
    with harness.Desktop() as d:
        app, launch = desktop_app.over_notepad(d, RULEBOOK)
        d.focus()
        app.notepad_in_front()

        d.keys("ctrl+alt+m")
        app.zoomed("1")
        records = app.records(1)
        assert len(records) == 1, records
        assert records[0]["trigger"] == "shortcut" and records[0]["action"] == "maximize", records
        assert records[0]["outcome"] == "verified", records

        # A display change while nothing runs closes the palette but does not pause.
        app.run_done("big")
        app.post(desktop_app.WM_DISPLAYCHANGE)
        d.keys("ctrl+alt+r")
        app.zoomed("0")
        records = app.records(2)
        assert records[1]["action"] == "restore" and records[1]["outcome"] == "verified", records
        app.run_done("small")

        # Ctrl+Alt+M pressed while the reload swapped the rules reaches the loop afterwards under
        # big's old id, which is small's now: it runs nothing, and the next press runs big alone.
        app.write_rulebook(SWAPPED)
        app.status_text("Loaded 2 rules   /   Ctrl+Space")
        app.notepad_in_front()
        app.post(WM_HOTKEY, HOTKEY_RULE_BASE + 0, (ord("M") << 16) | MOD_CONTROL | MOD_ALT)
        d.keys("ctrl+alt+m")
        app.zoomed("1")
        records = app.records(3)
        assert [r["rule"] for r in records] == ["big", "small", "big"], records
        d.keys("ctrl+alt+r")
        app.zoomed("0")
        assert [r["rule"] for r in app.records(4)] == ["big", "small", "big", "small"]

        # Locking the session pauses commands: the next shortcut is refused and runs nothing.
        app.post(desktop_app.WM_WTSSESSION_CHANGE, desktop_app.WTS_SESSION_LOCK)
        app.notepad_in_front()
        d.keys("ctrl+alt+m")
        app.status_text("Paused. Resume in Options")
        assert app.notepad()["zoomed"] == "0"
        assert len(app.journal()) == 4
        app.exit(launch)
        assert app.shortcut_free(MOD_CONTROL | MOD_ALT, ord("M"))

        # Ctrl+Space held elsewhere, and the first fallback bound by a rule: the palette takes the
        # second fallback and the rule keeps its own combination.
        held = desktop_app.App(d)
        held.write_rulebook(BINDS_FIRST_FALLBACK)
        held.hold(MOD_CONTROL, VK_SPACE)
        launch = held.start_tray()
        held.status_text("Ctrl+Space is taken. Using Ctrl+Shift+Space. Edit rules to remap.")
        assert not held.shortcut_free(MOD_CONTROL | MOD_SHIFT, VK_SPACE)
        assert not held.shortcut_free(MOD_CONTROL | MOD_ALT, VK_SPACE)
        held.exit(launch)
        assert held.shortcut_free(MOD_CONTROL | MOD_SHIFT, VK_SPACE)
        assert held.shortcut_free(MOD_CONTROL | MOD_ALT, VK_SPACE)


if __name__ == "__main__":
    harness.main(test)
