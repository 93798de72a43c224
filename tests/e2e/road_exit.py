"""The road's end: after a shortcut run, Exit clicked in the tray icon's Options menu (its last
item) ends the program with status 0; no process of it is left, its tray icon is gone, and the
palette shortcut and every rule shortcut are free."""
import harness
import road_support
import tray_driver
from desktop_app import MOD_ALT, MOD_CONTROL, VK_SPACE

RULEBOOK = b"""version: 1
rules:
  - {id: big, trigger: {exact: big}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: left, trigger: {exact: left}, action: snap_left, shortcut: Ctrl+Alt+L}
"""
SHORTCUTS = [(MOD_CONTROL, VK_SPACE), (MOD_CONTROL | MOD_ALT, ord("M")),
             (MOD_CONTROL | MOD_ALT, ord("L"))]


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        road = road_support.fresh(d, rulebook=RULEBOOK)
        launch = road.start_tray()
        for shortcut in SHORTCUTS:
            assert not road.shortcut_free(*shortcut), shortcut
        d.focus()
        road.in_front("Notepad")
        d.keys("ctrl+alt+m")
        road.zoomed("1")
        r = road.records(1)[0]
        assert (r["rule"], r["trigger"], r["outcome"]) == ("big", "shortcut", "verified"), r
        assert road.processes(), "the program is not running"

        tray_driver.click_last_item(d, road)
        assert launch.exit_status() == "0"
        road.ended()
        road.tray("the tray icon to go", lambda t: not t.shown)
        for shortcut in SHORTCUTS:
            assert road.shortcut_free(*shortcut), shortcut
        assert road.windows()["palettes"] == "0"


if __name__ == "__main__":
    harness.main(test)
