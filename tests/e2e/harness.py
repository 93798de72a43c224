"""Shared pieces of the end-to-end tests: a Wine virtual desktop named Default on the test
display, programs started in it, xdotool input, probes and screenshots. Every wait polls a
condition against a deadline; every process started here is ended on exit."""
import os
import subprocess
import sys
import tempfile
import time

BINARY = os.environ["PELLMORAN_BINARY"]
ARTIFACTS = os.path.join(BINARY, "e2e-artifacts")
PROBE = os.path.join(BINARY, "tests", "e2e", "e2e_probe.exe")
DESKTOP_SIZE = "1280x800"


# What the programs under test can tell about themselves when a test fails: each a callable
# returning a line or two of text. A timeout on a loaded machine says little by itself.
_witnesses = []


def add_witness(describe):
    _witnesses.append(describe)


def testimony():
    """What every witness says now; a witness that cannot answer says why."""
    lines = []
    for describe in _witnesses:
        try:
            lines.append(describe())
        except Exception as e:  # a witness that fails must not hide the failure it reports
            lines.append(f"(a witness failed: {e!r})")
    return "\n".join(lines)


class Timeout(AssertionError):
    """A wait that ran out, with what the programs under test said at that moment."""


def wait_for(what, condition, timeout=30.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            said = testimony()
            raise Timeout(f"timed out after {timeout:.0f} s waiting for {what}" +
                          (f"\n{said}" if said else ""))
        time.sleep(interval)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def xdotool(*args):
    r = run(["xdotool", *args])
    assert r.returncode == 0, r.stderr


def read_text(path):
    """A probe's answer file, or None while there is none."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write_whole(path, data, part_suffix=".part"):
    """Writes `data` beside `path` and renames it over, so that a reader never sees it half
    written."""
    part = path + part_suffix
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, path)


def parse(text):
    """A probe's answer, one key=value a line, as a dict of strings."""
    answer = {}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        answer[key] = value
    return answer


def run_windows(program, out, *args, timeout=30):
    """Runs a Windows program that answers in the file `out` (written whole, as its last act);
    returns the answer, or None when it wrote none or failed. No pipes: a Wine service the program
    starts on demand would inherit them and outlive it. On a loaded machine the Wine server kills
    a process slow to finish exiting (status 137): an answer written by then stands."""
    if os.path.exists(out):
        os.remove(out)
    try:
        rc = subprocess.run(["wine", program, to_windows_path(out), *args],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return None
    return read_text(out) if rc in (0, 137) else None


def quiet(args):
    """Runs a command whose children may outlive it (wineserver daemonizes): no pipes."""
    return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode


def to_windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Desktop:
    """The Wine virtual desktop named Default, 1280x800 (the prefix makes the default desktop
    virtual; the input desktop must carry that name, or programs read the session as locked)."""

    def __init__(self):
        self.processes = []
        self.tmp = tempfile.mkdtemp(prefix="pm-e2e-")
        os.makedirs(ARTIFACTS, exist_ok=True)
        _witnesses.clear()

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        # A failure other than a timeout (which has said it already) hears the witnesses while
        # the programs still run.
        if error is not None and not isinstance(error, Timeout):
            said = testimony()
            if said:
                print(f"when the test failed:\n{said}", file=sys.stderr)
        _witnesses.clear()
        for p in reversed(self.processes):
            if p.poll() is None:
                p.kill()
                p.wait()
        # Close whatever the desktop still runs, so the next test starts clean, then bring the
        # desktop back detached from our pipes: a desktop process started by a later test would
        # inherit that test's output and keep its runner waiting.
        quiet(["wineserver", "-k"])
        quiet(["wineserver", "-w"])
        quiet(["wineserver", "-p"])
        quiet(["wine", "cmd", "/c", "exit"])
        return False

    def start(self, *program):
        p = subprocess.Popen(["wine", "explorer", f"/desktop=Default,{DESKTOP_SIZE}", *program],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        self.processes.append(p)
        return p

    def x_window(self):
        """The X window of the virtual desktop."""
        r = run(["xdotool", "search", "--name", "^Wine Desktop$"])
        ids = r.stdout.split()
        return ids[0] if ids else None

    def focus(self):
        win = wait_for("the Wine desktop window", self.x_window)
        wait_for("X focus on the desktop", lambda: run(
            ["xdotool", "windowfocus", "--sync", win]).returncode == 0, timeout=10)
        return win

    def keys(self, *chords):
        xdotool("key", "--delay", "30", *chords)

    def type(self, text):
        xdotool("type", "--delay", "30", text)

    def click(self, x, y, button=1):
        """A click at (x, y) in the desktop, given X's focus first as a user's pointer would."""
        win = self.focus()
        xdotool("mousemove", "--window", win, str(x), str(y), "click", str(button))

    def probe(self, *what):
        """Runs e2e_probe inside the desktop; returns its answer, or None when it failed."""
        return run_windows(PROBE, os.path.join(self.tmp, "probe.out"), *what)

    def screenshot(self, name):
        path = os.path.join(ARTIFACTS, name + ".png")
        r = run(["import", "-window", "root", path])
        assert r.returncode == 0, r.stderr
        return path


def main(test):
    try:
        test()
    except AssertionError as e:
        print(f"FAILED: {e}", file=sys.stderr)
        sys.exit(1)
    print("passed")
