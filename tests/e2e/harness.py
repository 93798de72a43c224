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


def run_quiet(args, timeout=60, stdout=None, stderr=None):
    """Runs a command to its end without pipes, since its children may outlive it (a Wine
    service started on demand, a daemonized wineserver) and would hold a pipe open: its output
    goes to the files given, or nowhere. Returns its exit status, or None when it ran past
    `timeout` seconds (it is killed then)."""
    try:
        return subprocess.run(args, stdin=subprocess.DEVNULL,
                              stdout=stdout if stdout is not None else subprocess.DEVNULL,
                              stderr=stderr if stderr is not None else subprocess.DEVNULL,
                              timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return None


def run_windows(program, *args, timeout=60, stdout=None, stderr=None):
    """Runs a Windows program in the desktop to its end, as run_quiet does."""
    return run_quiet(["wine", program, *args], timeout=timeout, stdout=stdout, stderr=stderr)


class Watch:
    """The answer file of a probe that goes on answering while the test runs (the desktop ends
    it): read whenever asked, each answer whole."""

    def __init__(self, path):
        self.path = path

    def read(self):
        """The latest answer as a dict, or None while there is none."""
        text = read_text(self.path)
        return parse(text) if text is not None else None

    def until(self, what, holds, timeout=30):
        """The first answer for which `holds(answer)` is true."""
        return wait_for(what, lambda: (a := self.read()) is not None and holds(a) and a,
                        timeout=timeout)


class CommandFolder:
    """A probe program that runs inside the desktop for the whole test and talks through a folder
    of its own: it writes `ready` once started, then takes each command from cmd-N (written
    whole) and answers in out-N."""

    def __init__(self, desktop, program, prefix, what, timeout=30):
        self.dir = tempfile.mkdtemp(prefix=prefix, dir=desktop.tmp)
        self.n = 0
        desktop.start(program, to_windows_path(self.dir))
        self.ready = wait_for(what, lambda: self.read("ready"), timeout=timeout)

    def read(self, name):
        return read_text(os.path.join(self.dir, name))

    def send(self, command):
        """Hands the probe `command`; returns its number."""
        self.n += 1
        write_whole(os.path.join(self.dir, f"cmd-{self.n}"), command.encode("utf-8"))
        return self.n

    def answer(self, n, what):
        """The answer to command `n` as a dict of strings, once it is there."""
        return parse(wait_for(what, lambda: self.read(f"out-{n}")))


def to_windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Desktop:
    """The Wine virtual desktop named Default, 1280x800 (the prefix makes the default desktop
    virtual; the input desktop must carry that name, or programs read the session as locked)."""

    def __init__(self):
        self.processes = []
        self.tmp = tempfile.mkdtemp(prefix="pm-e2e-")
        self.answers = 0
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
        run_quiet(["wineserver", "-k"])
        run_quiet(["wineserver", "-w"], timeout=120)
        run_quiet(["wineserver", "-p"])
        run_windows("cmd", "/c", "exit")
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

    def _answer_file(self):
        self.answers += 1
        return os.path.join(self.tmp, f"answer-{self.answers}")

    def probe(self, *what, timeout=30):
        """The probe's answer to `what` (a command and its words) as a dict of strings, or None
        when it failed or ran out of time. A loaded machine's Wine server may kill a process slow
        to finish exiting (status 137): an answer written by then stands."""
        out = self._answer_file()
        rc = run_windows(PROBE, to_windows_path(out), *what, timeout=timeout)
        text = read_text(out) if rc in (0, 137) else None
        return parse(text) if text is not None else None

    def watch(self, *what):
        """The probe doing `what` for the rest of the test; returns its Watch."""
        out = self._answer_file()
        self.processes.append(subprocess.Popen(
            ["wine", PROBE, to_windows_path(out), *what], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return Watch(out)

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
