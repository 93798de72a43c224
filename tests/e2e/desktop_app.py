"""The desktop program under test: started through the app probe with LOCALAPPDATA pointed at a
profile of the test's own, and read through the same probe."""
import os
import subprocess
import tempfile

import harness

APP_PROBE = os.path.join(harness.BINARY, "tests", "e2e", "e2e_app_probe.exe")
PELLMORAN = os.path.join(harness.BINARY, "src", "windows", "pellmoran.exe")
STARTER_SOURCE = os.path.join(os.environ["PELLMORAN_SOURCE"], "src", "rules", "starter.cpp")

WM_QUIT = 0x12
WM_DISPLAYCHANGE = 0x7E
WM_WTSSESSION_CHANGE = 0x2B1
WTS_SESSION_LOCK = 7
MOD_ALT, MOD_CONTROL, MOD_SHIFT = 1, 2, 4
VK_SPACE = 0x20


def starter_rulebook():
    """The built-in starter rulebook's bytes, as the source holds them."""
    with open(STARTER_SOURCE, encoding="utf-8") as f:
        source = f.read()
    begin = source.index('R"yaml(') + len('R"yaml(')
    return source[begin:source.index(')yaml"', begin)].encode("utf-8")


def parse(text):
    answer = {}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        answer[key] = value
    return answer


class Launch:
    def __init__(self, app, out, process):
        self.app, self.out, self.process = app, out, process

    def exit_status(self, timeout=30):
        """The program's exit status, once it has ended."""
        text = harness.wait_for("the program's end", lambda: self.app.read(self.out), timeout)
        return parse(text)["exit"]


class App:
    def __init__(self, desktop):
        self.desktop = desktop
        self.root = tempfile.mkdtemp(prefix="profile-", dir=desktop.tmp)
        self.local = os.path.join(self.root, "local")
        self.folder = os.path.join(self.local, "Pellmoran")
        self.n = 0

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data)

    def bytes_of(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def journal(self):
        try:
            with open(self.path("history.jsonl"), encoding="utf-8") as f:
                return [line for line in f.read().splitlines() if line]
        except FileNotFoundError:
            return []

    @staticmethod
    def read(path):
        try:
            with open(path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def _out(self):
        self.n += 1
        return os.path.join(self.root, f"answer-{self.n}")

    def start(self, *args):
        out = self._out()
        p = subprocess.Popen(["wine", APP_PROBE, harness.to_windows_path(out), "launch",
                              harness.to_windows_path(self.local),
                              harness.to_windows_path(PELLMORAN), *args],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        self.desktop.processes.append(p)
        return Launch(self, out, p)

    def hold(self, modifiers, key):
        """Another process holding a global shortcut for the rest of the test."""
        out = self._out()
        p = subprocess.Popen(["wine", APP_PROBE, harness.to_windows_path(out), "hold",
                              f"{modifiers:x}", f"{key:x}"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        self.desktop.processes.append(p)
        held = harness.wait_for("the other process's shortcut", lambda: self.read(out))
        assert parse(held)["held"] == "1", held

    def ask(self, *what):
        out = self._out()
        rc = subprocess.run(["wine", APP_PROBE, harness.to_windows_path(out), *what],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=30).returncode
        text = self.read(out)
        return parse(text) if rc == 0 and text is not None else None

    def windows(self):
        return self.ask("windows")

    def running(self):
        """Waits until the program's palette window exists."""
        return harness.wait_for("the palette window",
                                lambda: (w := self.windows()) and w["palettes"] == "1" and w)

    def post(self, message, wparam=0):
        answer = self.ask("post", f"{message:x}", str(wparam))
        assert answer and answer["posted"] == "1", answer

    def shortcut_free(self, modifiers, key):
        return self.ask("free", f"{modifiers:x}", f"{key:x}")["free"] == "1"

    def processes(self):
        return int(self.ask("count", "pellmoran.exe")["count"])

    def exit(self, launch):
        """The palette window's own way out of the loop, until the Options menu has Exit."""
        self.post(WM_QUIT)
        status = launch.exit_status()
        assert status == "0", status
