"""What the road tests share beyond desktop_app: the programs the road takes (the product, or its
test build whose workers read standard controls, and the browser fixture installed where the
browser lives), a fresh profile, and the palette worked with keys as a user does."""
import os

import desktop_app
import harness

TEST_BUILD = os.path.join(harness.BINARY, "tests", "windows", "app", "pellmoran-controls.exe")
BROWSER = r"C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe"


def fresh(desktop, program=desktop_app.PELLMORAN, rulebook=None):
    """The program on a fresh profile; with `rulebook`, that text as both rules.yaml and
    last-good."""
    road = desktop_app.App(desktop, program)
    if rulebook is not None:
        road.write_rulebook(rulebook)
    return road


def open_palette(road):
    """Opens the palette with Ctrl+Space over the foreground window."""
    road.desktop.keys("ctrl+space")
    harness.wait_for("the palette", lambda: (w := road.windows()) and w["palette_visible"] == "1")


def palette_command(road, text):
    """Opens the palette with Ctrl+Space over the foreground window, types `text`, and Enter."""
    open_palette(road)
    road.desktop.type(text)
    road.desktop.keys("Return")


def options_from_palette(road, *keys):
    """Opens the palette, opens Options from it with Ctrl+comma and works the menu with `keys`."""
    open_palette(road)
    road.desktop.keys("ctrl+comma")
    road.menu_shown()
    road.desktop.keys(*keys)
    road.menu_closed()
