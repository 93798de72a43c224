"""The monitor capture test started from the Options menu under Wine, where output duplication is
not implemented: it is asked about first, ends with its failure text and leaves the executor free,
so the next command runs. (The window test's menu command confirms the palette's target right
after handing it the foreground, which Wine seems to complete later, so there it stops silently
as for a changed target; that test runs through the real executor in tests/windows.)"""
import json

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


def status(app, text):
    harness.wait_for(f'the status "{text}"',
                     lambda: (w := app.windows()) and w["status_text"] == text)


def notepad_in_front(app):
    harness.wait_for("Notepad in the foreground", lambda: (
        n := app.ask("notepad", "activate")) and n["foreground"] == "Notepad")


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        app = desktop_app.App(d)
        app.write("last-good.yaml", BOOK)
        app.write("rules.yaml", BOOK)
        launch = app.start("--tray")
        app.running()

        # The monitor test, from the menu of the palette's corner without a target.
        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Test monitor capture")
        assert tray_driver.wait_box(app, "the monitor question") == MONITOR_QUESTION
        tray_driver.click_button(d, app, "OK")
        status(app, "Capture unavailable on this display")

        # The test did not keep the executor: a shortcut runs and is journaled.
        notepad_in_front(app)
        d.keys("ctrl+alt+m")
        record = json.loads(harness.wait_for("a journal line", app.journal)[0])
        assert record["action"] == "maximize" and record["outcome"] == "verified", record

        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Exit Pellmoran")
        assert launch.exit_status() == "0"
        harness.wait_for("every process of the program to end", lambda: app.processes() == 0)


if __name__ == "__main__":
    harness.main(test)
