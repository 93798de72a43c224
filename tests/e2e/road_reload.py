"""The road's rulebook edit: while the program runs on the starter rulebook, rules.yaml gains a
rule with its own global shortcut; the approval box names the new binding and is answered Yes
with the key a user presses; the edit is saved as last-good.yaml and the shortcut snaps Notepad
to the left half of the screen, verified."""
import desktop_app
import harness
import road_support
import tray_driver
from desktop_app import MOD_ALT, MOD_CONTROL

NEW_RULE = b"""  - id: notepad.left
    trigger: {exact: notepad left}
    when: {app: notepad.exe}
    action: snap_left
    shortcut: Ctrl+Alt+L
"""
LEFT_HALF = "0,0,640,800"


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        road = road_support.fresh(d)
        launch = road.start_tray()
        assert road.bytes_of("rules.yaml") == desktop_app.starter_rulebook()
        assert road.shortcut_free(MOD_CONTROL | MOD_ALT, ord("L"))

        edited = desktop_app.starter_rulebook() + NEW_RULE
        road.write("rules.yaml", edited)
        text = road.box_text("the approval box")
        assert text.startswith("Enable these global shortcuts?  (1 of 1)\n\n"
                               "Ctrl+Alt+L   notepad.left   "), text
        assert text.endswith("\n\nAll groups must be approved to apply this rulebook."), text
        tray_driver.answer(d, road, "y")
        harness.wait_for("last-good.yaml", lambda: harness.read_text(road.path("last-good.yaml")))
        assert road.bytes_of("last-good.yaml") == edited
        assert not road.shortcut_free(MOD_CONTROL | MOD_ALT, ord("L"))

        road.in_front("Notepad")
        d.keys("ctrl+alt+l")
        harness.wait_for("Notepad on the left half",
                         lambda: (w := road.notepad()) and w["rect"] == LEFT_HALF)
        r = road.records(1)[0]
        assert (r["rule"], r["action"], r["trigger"], r["outcome"]) == \
            ("notepad.left", "snap_left", "shortcut", "verified"), r
        road.exit(launch)


if __name__ == "__main__":
    harness.main(test)
