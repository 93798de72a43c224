"""The desktop program under test: started through the probe with LOCALAPPDATA pointed at a
profile of the test's own, and read through the same probe: its windows and status text, other
programs' windows, the tray, the Options menu and message boxes, its processes, its journal and
the checker over its profile."""
import collections
import json
import os
import tempfile

import harness

PELLMORAN = os.path.join(harness.BINARY, "src", "windows", "pellmoran.exe")
CHECKER = os.path.join(harness.BINARY, "src", "bin", "pellmoran-check", "pellmoran-check.exe")
FIXTURE = os.path.join(harness.BINARY, "tests", "windows", "target_fixture.exe")
STARTER_SOURCE = os.path.join(os.environ["PELLMORAN_SOURCE"], "src", "rules", "starter.cpp")
# The history journal in the profile folder, and the keys of its records in the order it writes
# them.
JOURNAL = "history.jsonl"
RECORD_KEYS = ["unix_seconds", "run", "book", "rule", "step", "action", "trigger", "outcome",
               "dispatch_us", "elapsed_us"]

RULES_WORKER_UNAVAILABLE = "Rules worker unavailable. Check installation"
WM_QUIT = 0x12
WM_OPEN_OPTIONS = 0x8016  # the palette's Options corner clicked
WM_DISPLAYCHANGE = 0x7E
WM_WTSSESSION_CHANGE = 0x2B1
WTS_SESSION_LOCK = 7
MOD_ALT, MOD_CONTROL, MOD_SHIFT = 1, 2, 4
VK_SPACE = 0x20


def journal_line(*values):
    """One journal record with `values` in the order of RECORD_KEYS, as the journal writes it."""
    assert len(values) == len(RECORD_KEYS), values
    return json.dumps(dict(zip(RECORD_KEYS, values)), separators=(",", ":")) + "\n"


def parse_record(line):
    """A journal line as a dict, which must hold exactly the journal's keys in their order."""
    record = json.loads(line)
    assert list(record) == RECORD_KEYS, line
    return record


# A journal record that expired long ago under any retention: the executor prunes it right after
# the router's worker answers the first Reload, which shows that moment from outside.
EXPIRED_RECORD = journal_line(1, 1_000_000, 1, "old", 1, "maximize", "palette", "verified", 1, 2)


def starter_rulebook():
    """The built-in starter rulebook's bytes, as the source holds them."""
    with open(STARTER_SOURCE, encoding="utf-8") as f:
        source = f.read()
    begin = source.index('R"yaml(') + len('R"yaml(')
    return source[begin:source.index(')yaml"', begin)].encode("utf-8")


def numbers(text):
    """The integers of a probe's answer written as x,y or l,t,r,b (or more, comma-separated)."""
    return tuple(int(v) for v in text.split(","))


Icon = collections.namedtuple("Icon", "x y hit")


class Tray:
    """The system tray as the probe found it: `found` and `visible` (Wine's tray hides its window
    while it has no icon), `icons` its icon windows, `shown` the visible ones (Icon: centre and
    whether a click there reaches it), and `drawn`, the centre of an icon's picture in it."""

    def __init__(self, answer):
        self.found = answer["found"] == "1"
        self.visible = answer.get("visible") == "1"
        self.icons = int(answer["icons"])
        self.shown = [Icon(*numbers(answer[f"icon.{k}"]), answer[f"hit.{k}"] == "1")
                      for k in range(int(answer["shown"]))]
        self.drawn = numbers(answer["drawn_at"]) if answer.get("drawn_icon") == "1" else None

        self.answer = answer

    def __repr__(self):
        return f"Tray({self.answer})"


class Launch:
    def __init__(self, watch):
        self.watch = watch

    def exit_status(self, timeout=30):
        """The program's exit status, once it has ended."""
        return self.watch.until("the program's end", lambda a: "exit" in a, timeout)["exit"]


class App:
    """One profile of its own and one program image (the product, or its test build)."""

    def __init__(self, desktop, program=PELLMORAN):
        self.desktop = desktop
        self.program = program
        self.root = tempfile.mkdtemp(prefix="profile-", dir=desktop.tmp)
        self.local = os.path.join(self.root, "local")
        self.folder = os.path.join(self.local, "Pellmoran")
        self.n = 0
        harness.add_witness(self.testimony)

    def path(self, name):
        return os.path.join(self.folder, name)

    def profile(self):
        return harness.to_windows_path(self.folder)

    def write(self, name, data):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data)

    def write_rulebook(self, data):
        """`data` in force from the start: as rules.yaml and as the last good rulebook."""
        self.write("last-good.yaml", data)
        self.write("rules.yaml", data)

    def bytes_of(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def journal(self):
        try:
            with open(self.path(JOURNAL), encoding="utf-8") as f:
                return [line for line in f.read().splitlines() if line]
        except FileNotFoundError:
            return []

    def records(self, count):
        """The journal's records, once it holds at least `count`."""
        lines = harness.wait_for(f"{count} journal lines",
                                 lambda: (j := self.journal()) and len(j) >= count and j)
        return [parse_record(line) for line in lines]

    def journal_size(self):
        try:
            return os.path.getsize(self.path(JOURNAL))
        except FileNotFoundError:
            return None

    def ask(self, *what):
        """The probe's answer to `what`, or None when it failed."""
        return self.desktop.probe(*what)

    def _launch(self, how, local, args):
        return Launch(self.desktop.watch(*how, local, harness.to_windows_path(self.program),
                                         *args))

    def start(self, *args):
        return self._launch(["launch"], harness.to_windows_path(self.local), args)

    def start_with(self, name, value, *args):
        """Starts the program as start does, with one more environment variable set."""
        return self._launch(["launch-env", name, value], harness.to_windows_path(self.local),
                            args)

    def start_under(self, local, *args):
        """Starts the program with LOCALAPPDATA set to `local` as it stands."""
        return self._launch(["launch"], local, args)

    def start_tray(self):
        """Starts the program with --tray and waits until it is ready for what a test does next:
        its shortcuts registered, its tray icon added and the first Reload answered. The program
        does these in that order at start-up and then prunes the journal, so an expired record
        seeded in it shows the moment: the record pruned away (the file emptied, or removed under
        a retention of 0 days)."""
        os.makedirs(self.folder, exist_ok=True)
        with open(self.path(JOURNAL), "a", encoding="utf-8", newline="\n") as f:
            f.write(EXPIRED_RECORD)
        seeded = self.journal_size()
        launch = self.start("--tray")
        self.running()
        harness.wait_for("the first Reload answered (the seeded journal record pruned)",
                         lambda: self.journal_size() != seeded)
        w = self.windows()
        assert w and w["status_text"] != RULES_WORKER_UNAVAILABLE, w
        return launch

    def hold(self, modifiers, key):
        """Another process holding a global shortcut for the rest of the test."""
        held = self.desktop.watch("hold", f"{modifiers:x}", f"{key:x}").until(
            "the other process's shortcut", lambda a: "held" in a)
        assert held["held"] == "1", held

    def testimony(self):
        """The program's last status and windows, and its journal's last lines."""
        if not os.path.isdir(self.folder):
            return f"{self.root}: no profile folder"
        w = self.ask("windows")
        if w is None:
            state = "its windows could not be read"
        else:
            shown = "shown" if w["status_visible"] == "1" else "hidden"
            state = (f"palettes {w['palettes']}, palette visible {w['palette_visible']}, "
                     f"boxes {w['boxes']}, status {shown} saying {w['status_text']!r}")
        journal = self.journal()
        tail = "".join(f"\n    {line}" for line in journal[-5:])
        return (f"{os.path.basename(self.program)} in {self.root}: {state}; its journal holds "
                f"{len(journal)} lines{', the last:' if journal else ''}{tail}")

    def windows(self):
        return self.ask("windows")

    def running(self):
        """Waits until the program's palette window exists."""
        return harness.wait_for("the palette window",
                                lambda: (w := self.windows()) and w["palettes"] == "1" and w)

    def status_text(self, text, timeout=30):
        """Waits until the status window says `text`; a timeout names what it said meanwhile."""
        seen = []

        def says():
            w = self.windows()
            if w and (not seen or seen[-1] != w["status_text"]):
                seen.append(w["status_text"])
            return w and w["status_text"] == text and w
        try:
            return harness.wait_for(f'the status "{text}"', says, timeout=timeout)
        except harness.Timeout as e:
            raise harness.Timeout(f"{e}\nit said {seen} meanwhile") from None

    def run_done(self, label):
        """Waits until the run of the rule labelled `label` has ended and said so. Its journal
        line, and the window's change, come a moment before the run ends: a command or an event
        sent on those alone may find the run still going."""
        return self.status_text(f"Done    /    {label}")

    def watch_status(self):
        """A click catcher under the status window's place, armed, which reports the next
        status; returns its Watch."""
        watch = self.desktop.watch("overlay")
        watch.until("the click catcher", lambda a: a.get("armed") == "1")
        return watch

    def status_shown(self, watch):
        """The watched status window's answer once it has shown."""
        fields = watch.until("the status window", lambda a: "shown" in a)
        assert fields["shown"] == "1", fields
        return fields

    def status_showing(self, watch):
        """Whether the watched status window, once shown, has not hidden yet."""
        return "hidden_ms" not in (watch.read() or {})

    def status_hidden(self, watch, what="the status window hidden"):
        """The watched status window's answer once it has hidden again."""
        return watch.until(what, lambda a: "hidden_ms" in a, timeout=20)

    def window(self, cls, front=False):
        """The first top-level window of class `cls`; with `front`, put in front first unless it
        is maximized."""
        return self.ask("window", cls, *(["front"] if front else []))

    def in_front(self, cls):
        return harness.wait_for(f"a window of class {cls} in the foreground", lambda: (
            w := self.window(cls, front=True)) and w["foreground"] == cls and w)

    def notepad(self):
        """Notepad's window."""
        return self.window("Notepad")

    def notepad_in_front(self):
        return self.in_front("Notepad")

    def zoomed(self, want):
        """Waits until Notepad is maximized ("1") or not ("0")."""
        return harness.wait_for(f"Notepad {'maximized' if want == '1' else 'restored'}",
                                lambda: (n := self.notepad()) and n["zoomed"] == want and n)

    def tray(self, what=None, holds=None, raised=False):
        """The system tray (a Tray), with every program's icons in it. Without `holds`, one look
        (None when the probe failed); with it, waits until `holds(tray)` is true, a timeout
        naming `what` and the last tray seen. `drawn` holds only when `raised`: the tray is put
        above every window first, where the taskbar of Windows always is and Wine's tray is not,
        and only then is what the screen shows of it its own picture."""
        def look():
            answer = self.ask("tray", *(["raise"] if raised else []))
            return Tray(answer) if answer is not None else None
        if holds is None:
            return look()
        seen = []

        def held():
            seen[:] = [look()]
            return seen[0] is not None and holds(seen[0]) and seen[0]
        try:
            return harness.wait_for(what, held)
        except harness.Timeout as e:
            shot = self.desktop.screenshot("tray-last-seen")
            raise harness.Timeout(f"{e}\nthe tray last seen: {seen[0] if seen else None} "
                                  f"(the screen then: {shot})") from None

    def menu(self):
        """The rectangle of the one open popup menu of the program, or None."""
        m = self.ask("menus")
        if not m or m["menus"] != "1":
            return None
        return numbers(m["menu.0"])

    def menu_shown(self):
        """Waits for the Options menu; returns its rectangle."""
        return harness.wait_for("the Options menu", self.menu)

    def menu_closed(self):
        harness.wait_for("the Options menu to close", lambda: (
            m := self.ask("menus")) and m["menus"] == "0")

    def box(self):
        return self.ask("box")

    def box_shown(self, what="a message box"):
        """The open message box: its text, line feeds escaped, and where its buttons are."""
        return harness.wait_for(what, lambda: (b := self.box()) and b["boxes"] == "1" and b)

    def box_text(self, what="a message box"):
        return self.box_shown(what)["text"].replace("\\n", "\n")

    def box_closed(self):
        harness.wait_for("the box to close", lambda: (b := self.box()) and b["boxes"] == "0")

    def post(self, message, wparam=0, lparam=0):
        answer = self.ask("post", f"{message:x}", str(wparam), str(lparam))
        assert answer and answer["posted"] == "1", answer

    def shortcut_free(self, modifiers, key):
        return self.ask("free", f"{modifiers:x}", f"{key:x}")["free"] == "1"

    def processes(self):
        """(pid, parent, working set, peak working set) of each process of the program's image."""
        answer = self.ask("processes", os.path.basename(self.program))
        assert answer is not None, "the process list could not be read"
        return [numbers(answer[f"proc.{k}"]) for k in range(int(answer["count"]))]

    def ended(self):
        """Waits until no process of the program is left."""
        harness.wait_for("every process of the program to end", lambda: not self.processes())

    def exit(self, launch):
        """The palette window's own way out of the loop, until the Options menu has Exit."""
        self.post(WM_QUIT)
        status = launch.exit_status()
        assert status == "0", status

    def _checker(self, *args):
        """The checker run to its end over `args`: its exit status, standard output and error
        stream."""
        self.n += 1
        out = os.path.join(self.root, f"check-{self.n}.out")
        err = os.path.join(self.root, f"check-{self.n}.err")
        with open(out, "wb") as o, open(err, "wb") as e:
            rc = harness.run_windows(CHECKER, *args, stdout=o, stderr=e)
        assert rc is not None, f"the checker ran out of time over {args}"

        def text(path):
            with open(path, encoding="utf-8") as f:
                return f.read().replace("\r\n", "\n")
        return rc, text(out), text(err)

    def check(self, *args):
        """The checker's exit status and standard output, run over `args`."""
        rc, out, _ = self._checker(*args)
        return rc, out

    def compiler_message(self, name):
        """The compiler's message for a rulebook file of the profile, as the checker reports it
        on its error stream."""
        rc, out, err = self._checker(harness.to_windows_path(self.path(name)))
        assert rc == 1 and err.strip(), (rc, out, err)
        return err.strip()


def over_notepad(desktop, rulebook):
    """Notepad started, then the program in the tray with `rulebook` in force; returns the app
    and its launch."""
    desktop.start("notepad")
    app = App(desktop)
    app.write_rulebook(rulebook)
    return app, app.start_tray()
