"""The tray icon and the Options menu of the desktop program under Wine: the icon is drawn in the
system tray window (class Shell_TrayWnd) and a right click on it opens the menu; the shell's
"TaskbarCreated" adds a lost icon again; Pause refuses a command and Resume lets it run; "Clear
history…" answered No keeps the journal and Yes deletes it; Exit ends the program with nothing of
it left running and its icon gone."""
import json
import os

import desktop_app
import harness
import tray_driver

BOOK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: small, trigger: {exact: small}, action: restore, shortcut: Ctrl+Alt+R}
"""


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

        # The icon is drawn in the tray, and the menu answers a right click on it; Esc closes it.
        tray_driver.right_click_icon(d, app)
        tray_driver.dismiss(d, app)

        # A shell that lost its icons announces itself with TaskbarCreated: the icon comes back.
        assert app.ask("untray")["deleted"] == "1"
        harness.wait_for("the icon to go", lambda: tray_driver.tray_empty(app))
        assert app.ask("post-named", "TaskbarCreated")["posted"] == "1"
        harness.wait_for("the icon again", lambda: tray_driver.tray_icon(app))

        # Paused, a shortcut is refused and runs nothing.
        tray_driver.right_click_icon(d, app)
        tray_driver.choose(d, app, "Pause commands")
        status(app, "Paused")
        notepad_in_front(app)
        d.keys("ctrl+alt+m")
        status(app, "Paused. Resume in Options")
        assert app.ask("notepad")["zoomed"] == "0"
        assert app.journal() == []

        # Resumed ("Resume commands" holds the same place), it runs and is journaled.
        tray_driver.right_click_icon(d, app)
        tray_driver.choose(d, app, "Pause commands")
        status(app, "Ready")
        notepad_in_front(app)
        d.keys("ctrl+alt+m")
        zoomed(app, "1")
        record = json.loads(harness.wait_for("a journal line", app.journal)[0])
        assert record["action"] == "maximize" and record["outcome"] == "verified", record

        # Clear history: No keeps the journal; Yes deletes it. (After the menu, Wine's keyboard
        # input does not reach the box, so its buttons are clicked.)
        for button, kept in (("No", True), ("Yes", False)):
            tray_driver.right_click_icon(d, app)
            tray_driver.choose(d, app, "Clear history")
            assert tray_driver.wait_box(app) == "Permanently delete local command history?"
            tray_driver.click_button(d, app, button)
            if kept:
                assert len(app.journal()) == 1
            else:
                harness.wait_for("the journal deleted",
                                 lambda: not os.path.exists(app.path("history.jsonl")))

        tray_driver.right_click_icon(d, app)
        tray_driver.choose(d, app, "Exit Pellmoran")
        assert launch.exit_status() == "0"
        harness.wait_for("every process of the program to end", lambda: app.processes() == 0)
        harness.wait_for("the icon removed", lambda: tray_driver.tray_empty(app))
        assert app.windows()["palettes"] == "0"


if __name__ == "__main__":
    harness.main(test)
