"""Display and session events that arrive while a rule runs: a rule shortcut snaps a fixture
window that keeps its size, so the run is still verifying when the probe posts the event to the
palette window; the run ends cancelled with the paused text, and commands stay paused."""
import desktop_app
import harness

RULEBOOK = b"""version: 1
rules:
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Alt+L}
"""


def run_with_event(d, message, wparam):
    app = desktop_app.App(d)
    app.write_rulebook(RULEBOOK)
    launch = app.start_tray()
    d.focus()

    watch = d.watch("await-resize", f"{message:x}", str(wparam))
    watch.until("the fixture in front", lambda a: a.get("armed") == "1")
    d.keys("ctrl+alt+l")
    answer = watch.until("the event posted during the run", lambda a: "posted" in a)
    assert answer["posted"] == "1", answer

    records = app.records(1)
    assert len(records) == 1, records
    r = records[0]
    assert (r["action"], r["trigger"], r["outcome"]) == ("snap_left", "shortcut", "cancelled"), r
    assert r["dispatch_us"] is not None, r
    app.status_text("Paused. Resume from the tray")

    # Commands stay paused: the next press runs nothing.
    d.keys("ctrl+alt+l")
    app.status_text("Paused. Resume in Options")
    assert len(app.journal()) == 1
    app.exit(launch)


def test():
    with harness.Desktop() as d:
        d.start(desktop_app.FIXTURE, "clamped")
        run_with_event(d, desktop_app.WM_WTSSESSION_CHANGE, desktop_app.WTS_SESSION_LOCK)
        run_with_event(d, desktop_app.WM_DISPLAYCHANGE, 0)


if __name__ == "__main__":
    harness.main(test)
