"""The desktop program's lifetime under Wine: the first start in an empty profile writes the
starter rulebook and nothing else, an existing rules.yaml is never written, a second start hands
over to the running instance and ends at once, and the palette window's exit path frees every
shortcut and worker so that a new start succeeds at once; an empty or relative LOCALAPPDATA
names no profile, and the start says "Missing local profile" and ends."""
import os

import desktop_app
import harness
import tray_driver
from desktop_app import MOD_CONTROL, VK_SPACE


def test():
    with harness.Desktop() as d:
        app = desktop_app.App(d)
        first = app.start("--tray")
        w = app.running()
        assert w["palette_visible"] == "0" and w["boxes"] == "0", w
        assert app.bytes_of("rules.yaml") == desktop_app.starter_rulebook()
        assert len(desktop_app.starter_rulebook()) == 3086
        # The starter rulebook is in force: its palette shortcut is ours, and the Reload job
        # started the router's worker.
        assert not app.shortcut_free(MOD_CONTROL, VK_SPACE)
        harness.wait_for("the router's worker", lambda: len(app.processes()) == 2)
        assert not os.path.exists(app.path("last-good.yaml"))

        status = app.start().exit_status()
        assert status == "0", f"the second start ended with status {status}"
        w = harness.wait_for("the palette opened by the second start",
                             lambda: (w := app.windows()) and w["palette_visible"] == "1" and w)
        assert w["palettes"] == "1" and w["boxes"] == "0", w
        assert not os.path.exists(app.path("last-good.yaml"))

        app.exit(first)
        app.ended()
        assert app.shortcut_free(MOD_CONTROL, VK_SPACE)
        assert app.windows()["palettes"] == "0"

        again = app.start_tray()
        assert not app.shortcut_free(MOD_CONTROL, VK_SPACE)
        app.exit(again)

        # A rules.yaml of the user's is never overwritten, even one that does not compile.
        edited = desktop_app.App(d)
        own = b"version: 1\nrules: [not a rule\n"
        edited.write("rules.yaml", own)
        start = edited.start_tray()
        assert edited.bytes_of("rules.yaml") == own
        assert not os.path.exists(edited.path("last-good.yaml"))
        edited.exit(start)

        # Either would put the profile under whatever folder the program was started from.
        for value in ("", "Local"):
            refused = app.start_under(value)
            assert app.box_text(f"the start-up failure for {value!r}") == "Missing local profile"
            tray_driver.answer(d, app, "Return")
            assert refused.exit_status() == "1"
            assert app.windows()["palettes"] == "0"


if __name__ == "__main__":
    harness.main(test)
