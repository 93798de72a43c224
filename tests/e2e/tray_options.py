"""The tray icon and the Options menu of the desktop program under Wine: the icon is drawn in the
system tray window (class Shell_TrayWnd) and a right click on it opens the menu; the shell's
"TaskbarCreated", sent or posted, adds a lost icon again, once; Pause refuses a command and
Resume lets it run; "Clear history…" answered No keeps the journal and Yes deletes it; Exit ends
the program with nothing of it left running and its icon gone."""
import os

import desktop_app
import harness
import palette_pixels as px
import tray_driver

BOOK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: small, trigger: {exact: small}, action: restore, shortcut: Ctrl+Alt+R}
"""


def toggle_pause_then_press(d, app, status):
    """Pause or Resume from the tray icon's menu, its `status` shown, then the rule shortcut
    pressed over Notepad."""
    tray_driver.right_click_icon(d, app)
    tray_driver.choose(d, app, "Pause commands")
    app.status_text(status)
    app.notepad_in_front()
    d.keys("ctrl+alt+m")


def menu_row(d, app, y):
    """The open menu's pixels along the row y, as the screen shows them."""
    left, _, right, _ = app.menu()
    shot = d.screenshot("tray-menu")
    return px.pixels(shot, (left + 4, y, right - 4, y + 1), px.desktop_origin(d))


def restart_during_menu(d, app):
    """The icon lost and the restart posted while the Options menu is open. A menu's loop takes
    a pointer move only after what was posted before it, so once the item under the pointer
    shows highlighted, the menu's loop has taken the restart; the icon comes back once the menu
    has closed."""
    left, top, right, bottom = tray_driver.right_click_icon(d, app)
    assert app.ask("untray")["deleted"] == "1"
    tray_driver.tray_empty(app)
    # An item in the menu's upper third, neither the first nor the last, whatever their height.
    y = top + (bottom - top) * 5 // 18
    # The menu fully drawn: the same row in two pictures.
    rows = [menu_row(d, app, y)]
    before = harness.wait_for("the menu drawn", lambda: (
        rows.append(menu_row(d, app, y)) or rows[-1] == rows[-2]) and rows[-1])
    assert app.ask("post-named", "TaskbarCreated")["posted"] == "1"
    harness.xdotool("mousemove", "--window", d.x_window(), str((left + right) // 2), str(y))
    harness.wait_for("the item under the pointer highlighted",
                     lambda: menu_row(d, app, y) != before)
    # Closed with a click beside it: with the tray window hidden, the keyboard may have gone to
    # another window.
    d.click(1200, 760)
    app.menu_closed()
    tray_driver.icon_in_reach(app, "the icon again after the menu")


def test():
    with harness.Desktop() as d:
        app, launch = desktop_app.over_notepad(d, BOOK)

        # The icon is drawn in the tray, and the menu answers a right click on it; Esc closes it.
        tray_driver.right_click_icon(d, app)
        tray_driver.dismiss(d, app)

        # A shell that lost its icons announces itself with TaskbarCreated, sent to every window
        # from its own process (which reaches only the window procedure) or posted (which reaches
        # the loop): either way the icon comes back, once.
        for road, answer in (("broadcast-named", "sent"), ("post-named", "posted")):
            assert app.ask("untray")["deleted"] == "1"
            tray_driver.tray_empty(app)
            assert app.ask(road, "TaskbarCreated")[answer] == "1"
            tray_driver.icon_in_reach(app, f"the icon again ({road})")
            assert tray_driver.icon_count(app) == 1, road

        # Taken by the Options menu's own loop, the restart brings the icon back once the menu
        # has closed.
        restart_during_menu(d, app)
        assert tray_driver.icon_count(app) == 1

        # Paused, a shortcut is refused and runs nothing.
        toggle_pause_then_press(d, app, "Paused")
        app.status_text("Paused. Resume in Options")
        assert app.notepad()["zoomed"] == "0"
        assert app.journal() == []

        # Resumed ("Resume commands" holds the same place), it runs and is journaled.
        toggle_pause_then_press(d, app, "Ready")
        app.zoomed("1")
        record = app.records(1)[0]
        assert record["action"] == "maximize" and record["outcome"] == "verified", record

        # Clear history: No keeps the journal; Yes deletes it. (After the menu, Wine's keyboard
        # input does not reach the box, so its buttons are clicked.)
        for button, kept in (("No", True), ("Yes", False)):
            tray_driver.right_click_icon(d, app)
            tray_driver.choose(d, app, "Clear history")
            assert app.box_text() == "Permanently delete local command history?"
            tray_driver.click_button(d, app, button)
            if kept:
                assert len(app.journal()) == 1
            else:
                harness.wait_for("the journal deleted",
                                 lambda: not os.path.exists(app.path(desktop_app.JOURNAL)))

        tray_driver.right_click_icon(d, app)
        tray_driver.choose(d, app, "Exit Pellmoran")
        assert launch.exit_status() == "0"
        app.ended()
        tray_driver.tray_empty(app)
        assert app.windows()["palettes"] == "0"


if __name__ == "__main__":
    harness.main(test)
