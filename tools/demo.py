"""The main road as a demo on the private display that tools/inner.sh starts: the program's first
start in a fresh profile, Notepad in front, the palette opened with Ctrl+Space and "maximize"
typed and run, with screenshots of the palette and its rows, of the overlay, and of the
maximized Notepad, and the run's history.jsonl, all in the folder named as the first argument.
The end-to-end tests' harness and probes drive it, so the demo takes the road the tests prove."""
import os
import shutil
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

import desktop_app  # noqa: E402
import harness  # noqa: E402
import road_support  # noqa: E402


def shot(out, name):
    path = os.path.join(out, name + ".png")
    r = harness.run(["import", "-window", "root", path])
    if r.returncode != 0:
        raise AssertionError(f"the screenshot {path} failed: {r.stderr.strip()}")
    return path


def screen_area(left, top, right, bottom):
    """The screen's pixels between those edges and a few rows above them, three bytes each, row
    by row; with the width and the number of rows above, or None when they cannot be read."""
    above = min(top, 8)
    width, height = right - left, bottom - top + above
    r = subprocess.run(["import", "-window", "root", "-crop",
                        f"{width}x{height}+{left}+{top - above}", "-depth", "8", "rgb:-"],
                       capture_output=True)
    if r.returncode != 0 or len(r.stdout) != width * height * 3:
        return None
    return r.stdout, width, above


def repainted(*edges):
    """Whether the screen between those edges shows one colour, the colour just above them: the
    window below has painted what a window that was over it left."""
    area = screen_area(*edges)
    return area is not None and area[0] == area[0][:3] * (len(area[0]) // 3)


def covered(*edges):
    """Whether a window shows between those edges: a pixel just inside its left edge, halfway
    down, differs from the colour just above it."""
    area = screen_area(*edges)
    if area is None:
        return False
    pixels, width, above = area
    rows = len(pixels) // 3 // width
    inside = ((above + (rows - above) // 2) * width + 6) * 3
    return pixels[inside:inside + 3] != pixels[:3]


def status_strip(road):
    return tuple(int(v) for v in road.window("Pellmoran.Status.1")["rect"].split(","))


def demo(out):
    made = []
    with harness.Desktop() as d:
        d.start("notepad")
        road = road_support.fresh(d)
        launch = road.start("--tray")
        road.running()
        d.focus()
        road.in_front("Notepad")

        d.keys("ctrl+space")
        harness.wait_for("the palette", lambda: (
            p := road.ask("palette")) and p["visible"] == "1")
        d.type("m")
        harness.wait_for("the palette's rows for what is typed", lambda: (
            p := road.ask("palette")) and p["edit_text"] == "m" and int(p["rows"]) > 0)
        made.append(shot(out, "palette"))
        d.type("aximize")
        harness.wait_for("the palette's rows", lambda: (
            p := road.ask("palette")) and p["edit_text"] == "maximize" and int(p["rows"]) > 0)
        d.keys("Return")

        road.status_text("Done    /    maximize")
        # Its text is set before it is drawn, and it hides on its own: the picture counts only
        # when the overlay shows on the screen both before and after it was taken.
        strip = status_strip(road)
        harness.wait_for("the overlay in its picture", lambda: covered(*strip) and (
            shot(out, "overlay") and covered(*strip)))
        made.append(os.path.join(out, "overlay.png"))
        harness.wait_for("Notepad maximized",
                         lambda: (w := road.window("Notepad")) and w["zoomed"] == "1")
        harness.wait_for("the overlay to go", lambda: (
            w := road.windows()) and w["status_visible"] == "0")
        # Wine, with no compositor, has the windows below repaint what the hidden overlay
        # uncovers, but leaves the rows under its rounded top edge unpainted (measured: still
        # black seconds later), where a composited desktop shows Notepad at once: Notepad is
        # asked to repaint itself, and the picture waits until it has.
        assert road.ask("redraw", "Notepad")["redrawn"] == "1"
        harness.wait_for("Notepad to repaint where the overlay was", lambda: repainted(*strip))
        made.append(shot(out, "notepad-maximized"))

        road.records(1)
        history = os.path.join(out, desktop_app.JOURNAL)
        shutil.copyfile(road.path(desktop_app.JOURNAL), history)
        made.append(history)
        _, listing = road.check("history", road.profile())
        road.exit(launch)
    return made, listing


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))
    try:
        made, listing = demo(out)
    except (AssertionError, subprocess.SubprocessError, OSError) as e:
        print(f"demo: FAILED: {e}", file=sys.stderr)
        return 1
    print("demo: the main road ran under Wine on a private display:")
    for path in made:
        print(f"  {os.path.relpath(path, SOURCE)}")
    print("demo: pellmoran-check history of the run's profile:")
    print(listing, end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
