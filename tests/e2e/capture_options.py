"""The monitor capture test started from the Options menu under Wine, where output duplication is
not implemented: it is asked about first, ends with its failure text and leaves the executor free,
so the next command runs. (The window test's menu command confirms the palette's target right
after handing it the foreground, which Wine seems to complete later, so there it stops silently
as for a changed target; that test runs through the real executor in tests/windows.)"""
import desktop_app
import harness
import tray_driver

BOOK = b"""version: 1
capture_fps: 30
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
"""

MONITOR_QUESTION = ("Capture the entire display under this menu for five seconds?\n\nPellmoran "
                    "counts changed regions on your GPU at up to 30 FPS. No images are saved or "
                    "sent. Press Esc to stop.")


def test():
    with harness.Desktop() as d:
        app, launch = desktop_app.over_notepad(d, BOOK)

        # The monitor test, from the menu of the palette's corner without a target.
        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Test monitor capture")
        assert app.box_text("the monitor question") == MONITOR_QUESTION
        tray_driver.click_button(d, app, "OK")
        app.status_text("Capture unavailable on this display")

        # The test did not keep the executor: a shortcut runs and is journaled.
        app.notepad_in_front()
        d.keys("ctrl+alt+m")
        record = app.records(1)[0]
        assert record["action"] == "maximize" and record["outcome"] == "verified", record

        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Exit Pellmoran")
        assert launch.exit_status() == "0"
        app.ended()


if __name__ == "__main__":
    harness.main(test)
