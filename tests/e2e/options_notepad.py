"""Notepad from the Options menu of the desktop program under Wine: "Edit rules and shortcuts…"
starts the system's own Notepad on rules.yaml even when SystemRoot names another folder, and
"Open local history…" before any run says there is none."""
import desktop_app
import harness
import tray_driver


def test():
    with harness.Desktop() as d:
        app = desktop_app.App(d)
        # A SystemRoot that names a folder without Notepad: the program must not follow it.
        launch = app.start_with("SystemRoot", harness.to_windows_path(app.root), "--tray")
        app.running()

        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Edit rules and shortcuts")
        notepad = harness.wait_for("Notepad on rules.yaml", lambda: (
            n := app.notepad()) and "rules.yaml" in n.get("title", "") and n)
        assert notepad["image"].lower().endswith("\\system32\\notepad.exe"), notepad

        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Open local history")
        app.status_text("No local history yet")

        tray_driver.open_from_palette_corner(d, app)
        tray_driver.choose(d, app, "Exit Pellmoran")
        assert launch.exit_status() == "0"


if __name__ == "__main__":
    harness.main(test)
