"""What the road tests share: the program (the product, or its test build whose workers read
standard controls) started from a fresh profile, the road probe's view of the tray, the windows
and the processes, the tray icon clicked and the Options menu worked with keys as a user does,
and the checker run over the profile. What the app probe reads, the menus and boxes among it,
comes from desktop_app."""
import os
import subprocess

import desktop_app
import harness

ROAD_PROBE = os.path.join(harness.BINARY, "tests", "e2e", "e2e_road_probe.exe")
TEST_BUILD = os.path.join(harness.BINARY, "tests", "windows", "app", "pellmoran-controls.exe")
BROWSER = r"C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe"


class Road(desktop_app.App):
    """One profile of its own and one program image; the app probe and the road probe read it."""

    def __init__(self, desktop, program=desktop_app.PELLMORAN):
        super().__init__(desktop, program)
        self.image = os.path.basename(program)

    def look(self, *what):
        """The road probe's answer, or None when it failed."""
        text = harness.run_windows(ROAD_PROBE, self._out(), *what)
        return harness.parse(text) if text is not None else None

    def processes(self):
        """(pid, parent, working set, peak working set) of each process of the program's image."""
        answer = self.look("processes", self.image)
        assert answer is not None, "the process list could not be read"
        return [tuple(int(v) for v in answer[f"proc.{k}"].split(","))
                for k in range(int(answer["count"]))]

    def window(self, cls, front=False):
        return self.look("window", cls, *(["front"] if front else []))

    def in_front(self, cls):
        return harness.wait_for(f"a window of class {cls} in the foreground", lambda: (
            w := self.window(cls, front=True)) and w["foreground"] == cls and w)

    def notepad(self):
        """Notepad's window as the road probe finds it."""
        return self.window("Notepad")

    def tray_icons(self, raise_tray=False):
        """The centre of each tray icon, and whether a click there reaches it."""
        answer = self.look("tray", *(["raise"] if raise_tray else []))
        if answer is None:
            return None
        return [(*(int(v) for v in answer[f"icon.{k}"].split(",")), answer[f"hit.{k}"] == "1")
                for k in range(int(answer["icons"]))]

    def menu(self):
        """The rectangle of the one open popup menu, or None."""
        m = self.look("menus")
        if not m or m["menus"] != "1":
            return None
        return tuple(int(v) for v in m["menu.0"].split(","))

    def tray_menu(self):
        """Right-clicks the program's tray icon; returns the Options menu's rectangle. The tray
        is raised first: on Windows the taskbar stays above the windows, Wine's tray does not."""
        icons = harness.wait_for("the tray icon within reach", lambda: (
            i := self.tray_icons(raise_tray=True)) and all(hit for *_, hit in i) and i)
        assert len(icons) == 1, icons
        x, y, _ = icons[0]
        self.desktop.click(x, y, button=3)
        return harness.wait_for("the Options menu", self.menu)

    def choose_last_from_tray(self):
        """Clicks the last item of the tray icon's Options menu, as a user does with the mouse."""
        left, _, _, bottom = self.tray_menu()
        # Inside the last item, whatever the item height: above the menu's lower border.
        self.desktop.click(left + 24, bottom - 8)
        self.menu_closed()

    def options_from_palette(self, *keys):
        """Opens the palette, opens Options from it with Ctrl+comma and works the menu with
        `keys`."""
        open_palette(self)
        self.desktop.keys("ctrl+comma")
        self.menu_shown()
        self.desktop.keys(*keys)
        self.menu_closed()

    def records(self, count):
        """As App.records, each record holding exactly the journal's keys in their order."""
        records = super().records(count)
        for r in records:
            assert list(r) == desktop_app.RECORD_KEYS, r
        return records

    def check(self, *args):
        """The checker's exit status and standard output, run over this profile."""
        out = os.path.join(self.root, f"check-{self.n}.out")
        self.n += 1
        with open(out, "wb") as f:
            # A file, not a pipe: a Wine service the checker starts would hold a pipe open.
            rc = subprocess.run(["wine", desktop_app.CHECKER, *args], stdin=subprocess.DEVNULL,
                                stdout=f, stderr=subprocess.DEVNULL, timeout=60).returncode
        with open(out, encoding="utf-8") as f:
            return rc, f.read().replace("\r\n", "\n")

    def profile(self):
        return harness.to_windows_path(self.folder)


def fresh(desktop, program=desktop_app.PELLMORAN, rulebook=None):
    """A road on a fresh profile; with `rulebook`, that text as both rules.yaml and last-good."""
    road = Road(desktop, program)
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
