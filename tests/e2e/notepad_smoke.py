"""The harness itself: Wine's Notepad in a virtual desktop takes physical-looking keys from
xdotool, the probe reads them back, and a screenshot is saved."""
import os

import harness


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        harness.wait_for("Notepad's window", lambda: d.probe("notepad-text") is not None)
        d.focus()
        d.type("pellmoran")
        d.keys("shift+1")
        text = harness.wait_for("the typed text in Notepad",
                                lambda: (t := d.probe("notepad-text")) and "pellmoran!" in t and t)
        assert text == "pellmoran!", repr(text)
        shot = d.screenshot("notepad_smoke")
        assert os.path.getsize(shot) > 0


if __name__ == "__main__":
    harness.main(test)
