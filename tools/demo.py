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

import harness  # noqa: E402
import road_support  # noqa: E402


def shot(out, name):
    path = os.path.join(out, name + ".png")
    r = harness.run(["import", "-window", "root", path])
    if r.returncode != 0:
        raise AssertionError(f"the screenshot {path} failed: {r.stderr.strip()}")
    return path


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
            p := road.look("palette")) and p["visible"] == "1")
        d.type("m")
        harness.wait_for("the palette's rows for what is typed", lambda: (
            p := road.look("palette")) and p["text"] == "m" and int(p["rows"]) > 0)
        made.append(shot(out, "palette"))
        d.type("aximize")
        harness.wait_for("the palette's rows", lambda: (
            p := road.look("palette")) and p["text"] == "maximize" and int(p["rows"]) > 0)
        d.keys("Return")

        road.status_text("Done    /    maximize")
        made.append(shot(out, "overlay"))
        harness.wait_for("Notepad maximized",
                         lambda: (w := road.window("Notepad")) and w["zoomed"] == "1")
        harness.wait_for("the overlay to go", lambda: (
            w := road.windows()) and w["status_visible"] == "0")
        made.append(shot(out, "notepad-maximized"))

        road.records(1)
        history = os.path.join(out, "history.jsonl")
        shutil.copyfile(road.path("history.jsonl"), history)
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
