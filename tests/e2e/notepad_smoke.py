"""The harness itself: Wine's Notepad in a virtual desktop takes physical-looking keys from
xdotool, the probe reads them back, and a screenshot is saved."""
import os

import harness


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        harness.wait_for("Notepad's window", lambda: (
            w := d.probe("window", "Notepad")) and w["found"] == "1")
        d.focus()
        d.type("pellmoran")
        d.keys("shift+1")
        w = harness.wait_for("the typed text in Notepad", lambda: (
            w := d.probe("window", "Notepad")) and "pellmoran!" in w["edit"] and w)
        assert w["edit"] == "pellmoran!", repr(w["edit"])
        shot = d.screenshot("notepad_smoke")
        assert os.path.getsize(shot) > 0


if __name__ == "__main__":
    harness.main(test)
