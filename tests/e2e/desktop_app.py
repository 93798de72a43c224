"""The desktop program under test: started through the app probe with LOCALAPPDATA pointed at a
profile of the test's own, and read through the same probe: its windows and status text, Notepad,
the Options menu and message boxes, and the journal."""
import json
import os
import subprocess
import tempfile

import harness

APP_PROBE = os.path.join(harness.BINARY, "tests", "e2e", "e2e_app_probe.exe")
PELLMORAN = os.path.join(harness.BINARY, "src", "windows", "pellmoran.exe")
CHECKER = os.path.join(harness.BINARY, "src", "bin", "pellmoran-check", "pellmoran-check.exe")
FIXTURE = os.path.join(harness.BINARY, "tests", "windows", "target_fixture.exe")
STARTER_SOURCE = os.path.join(os.environ["PELLMORAN_SOURCE"], "src", "rules", "starter.cpp")
# The keys of a journal record, in the order it writes them.
RECORD_KEYS = ["unix_seconds", "run", "book", "rule", "step", "action", "trigger", "outcome",
               "dispatch_us", "elapsed_us"]

RULES_WORKER_UNAVAILABLE = "Rules worker unavailable. Check installation"
WM_QUIT = 0x12
WM_DISPLAYCHANGE = 0x7E
WM_WTSSESSION_CHANGE = 0x2B1
WTS_SESSION_LOCK = 7
MOD_ALT, MOD_CONTROL, MOD_SHIFT = 1, 2, 4
VK_SPACE = 0x20
# A journal record that expired long ago under any retention: the executor prunes it right after
# the router's worker answers the first Reload, which shows that moment from outside.
EXPIRED_RECORD = json.dumps({"unix_seconds": 1, "run": 1_000_000, "book": 1, "rule": "old",
                             "step": 1, "action": "maximize", "trigger": "palette",
                             "outcome": "verified", "dispatch_us": 1, "elapsed_us": 2},
                            separators=(",", ":")) + "\n"


def starter_rulebook():
    """The built-in starter rulebook's bytes, as the source holds them."""
    with open(STARTER_SOURCE, encoding="utf-8") as f:
        source = f.read()
    begin = source.index('R"yaml(') + len('R"yaml(')
    return source[begin:source.index(')yaml"', begin)].encode("utf-8")


class Launch:
    def __init__(self, app, out, process):
        self.app, self.out, self.process = app, out, process

    def exit_status(self, timeout=30):
        """The program's exit status, once it has ended."""
        text = harness.wait_for("the program's end", lambda: self.app.read(self.out), timeout)
        return harness.parse(text)["exit"]


class App:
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
            with open(self.path("history.jsonl"), encoding="utf-8") as f:
                return [line for line in f.read().splitlines() if line]
        except FileNotFoundError:
            return []

    def records(self, count):
        """The journal's records, once it holds at least `count`."""
        lines = harness.wait_for(f"{count} journal lines",
                                 lambda: (j := self.journal()) and len(j) >= count and j)
        return [json.loads(line) for line in lines]

    read = staticmethod(harness.read_text)

    def _out(self):
        self.n += 1
        return os.path.join(self.root, f"answer-{self.n}")

    def background(self, *what, probe=APP_PROBE):
        """The probe doing `what` for the rest of the test; returns the file it answers in and
        its process."""
        out = self._out()
        p = subprocess.Popen(["wine", probe, harness.to_windows_path(out), *what],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        self.desktop.processes.append(p)
        return out, p

    def _launch(self, how, args):
        out, p = self.background(*how, harness.to_windows_path(self.local),
                                 harness.to_windows_path(self.program), *args)
        return Launch(self, out, p)

    def start(self, *args):
        return self._launch(["launch"], args)

    def start_with(self, name, value, *args):
        """Starts the program as start does, with one more environment variable set."""
        return self._launch(["launch-env", name, value], args)

    def journal_size(self):
        try:
            return os.path.getsize(self.path("history.jsonl"))
        except FileNotFoundError:
            return None

    def start_tray(self):
        """Starts the program with --tray and waits until it is ready for what a test does next:
        its shortcuts registered, its tray icon added and the first Reload answered. The program
        does these in that order at start-up and then prunes the journal, so an expired record
        seeded in it shows the moment: the record pruned away (the file emptied, or removed under
        a retention of 0 days)."""
        os.makedirs(self.folder, exist_ok=True)
        with open(self.path("history.jsonl"), "a", encoding="utf-8", newline="\n") as f:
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
        out, _ = self.background("hold", f"{modifiers:x}", f"{key:x}")
        held = harness.wait_for("the other process's shortcut", lambda: self.read(out))
        assert harness.parse(held)["held"] == "1", held

    def ask(self, *what):
        text = harness.run_windows(APP_PROBE, self._out(), *what)
        return harness.parse(text) if text is not None else None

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
        status; returns the file it answers in."""
        watch, _ = self.background("overlay")
        harness.wait_for("the click catcher", lambda: (a := self.read(watch)) and "armed=1" in a)
        return watch

    def status_shown(self, watch):
        """The watched status window's answer once it has shown."""
        answer = harness.wait_for("the status window", lambda: (
            a := self.read(watch)) and "shown=" in a and a)
        fields = harness.parse(answer)
        assert fields["shown"] == "1", fields
        return fields

    def status_showing(self, watch):
        """Whether the watched status window, once shown, has not hidden yet."""
        return "hidden_ms=" not in (self.read(watch) or "")

    def status_hidden(self, watch, what="the status window hidden"):
        """The watched status window's answer once it has hidden again."""
        answer = harness.wait_for(what, lambda: (
            a := self.read(watch)) and "hidden_ms=" in a and a, timeout=20)
        return harness.parse(answer)

    def notepad(self):
        """Notepad's window."""
        return self.ask("notepad")

    def notepad_in_front(self):
        return harness.wait_for("Notepad in the foreground", lambda: (
            n := self.ask("notepad", "activate")) and n["foreground"] == "Notepad" and n)

    def zoomed(self, want):
        """Waits until Notepad is maximized ("1") or not ("0")."""
        return harness.wait_for(f"Notepad {'maximized' if want == '1' else 'restored'}",
                                lambda: (n := self.notepad()) and n["zoomed"] == want and n)

    def menu_open(self):
        m = self.ask("menu")
        return m is not None and m["menus"] == "1"

    def menu_shown(self):
        harness.wait_for("the Options menu", self.menu_open)

    def menu_closed(self):
        harness.wait_for("the Options menu to close", lambda: (
            m := self.ask("menu")) and m["menus"] == "0")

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
        return int(self.ask("count", os.path.basename(self.program))["count"])

    def ended(self):
        """Waits until no process of the program is left."""
        harness.wait_for("every process of the program to end", lambda: not self.processes())

    def exit(self, launch):
        """The palette window's own way out of the loop, until the Options menu has Exit."""
        self.post(WM_QUIT)
        status = launch.exit_status()
        assert status == "0", status


def over_notepad(desktop, rulebook):
    """Notepad started, then the program in the tray with `rulebook` in force; returns the app
    and its launch."""
    desktop.start("notepad")
    app = App(desktop)
    app.write_rulebook(rulebook)
    return app, app.start_tray()
