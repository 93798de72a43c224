"""The road's stop controls with physical keys, while a rule shortcut snaps a fixture window that
keeps its size (so the run is still verifying when the keys come): one Esc stops the run
("Stopped by user", journal cancelled); two within 500 ms stop the next run and pause commands
(its end says "Paused. Resume from the tray" when the second press reached the hook before the
run ended), so that the next shortcut is refused; Resume commands in the Options menu (opened
from the palette with Ctrl+comma, its second item reached with the keys a user presses) ends the
pause, and the next command runs and verifies."""
import desktop_app
import harness
import road_support

RULEBOOK = b"""version: 1
rules:
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Alt+L}
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
"""


def run_stopped_by(road, *keys):
    """Snaps the clamped fixture with the rule shortcut and presses `keys` (xdotool key's
    arguments) once the window action has reached it; returns the run's journal record."""
    d = road.desktop
    watch = d.watch("await-resize")
    watch.until("the fixture in front", lambda a: a.get("armed") == "1")
    count = len(road.journal())
    d.keys("ctrl+alt+l")
    answer = watch.until("the window action to reach the fixture", lambda a: "resized" in a)
    assert answer["resized"] == "1", f"the window action never reached the fixture: {answer}"
    harness.xdotool("key", *keys)
    r = road.records(count + 1)[count]
    assert (r["rule"], r["trigger"], r["outcome"]) == ("left", "shortcut", "cancelled"), r
    return r


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        d.start(desktop_app.FIXTURE, "clamped")
        road = road_support.fresh(d, rulebook=RULEBOOK)
        launch = road.start_tray()
        d.focus()

        run_stopped_by(road, "Escape")
        road.status_text("Stopped by user")

        # Two presses back to back, a quick double tap. The run ends within a millisecond of the
        # first press under Wine, so it reads the pause, and says so, only when the second press
        # has reached the hook by then; either way commands are paused from the second press on.
        run_stopped_by(road, "--delay", "0", "Escape", "Escape")
        w = harness.wait_for("the stopped run's end", lambda: (w := road.windows()) and w[
            "status_text"] in ("Paused. Resume from the tray", "Stopped by user") and w)
        print(f"double Esc: the run ended saying {w['status_text']!r}")
        road.in_front("Notepad")
        d.keys("ctrl+alt+m")
        road.status_text("Paused. Resume in Options")
        assert road.notepad()["zoomed"] == "0"
        assert len(road.journal()) == 2

        # Resume is the menu's second item (the first opens the palette).
        road_support.options_from_palette(road, "Down", "Down", "Return")
        road.status_text("Ready")
        road.in_front("Notepad")
        d.keys("ctrl+alt+m")
        road.zoomed("1")
        r = road.records(3)[2]
        assert (r["rule"], r["trigger"], r["outcome"]) == ("big", "shortcut", "verified"), r
        road.exit(launch)


if __name__ == "__main__":
    harness.main(test)
