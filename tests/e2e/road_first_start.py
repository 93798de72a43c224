"""The road's first start: an empty profile and --tray write the starter rulebook, put the
program's icon in the tray, and start exactly one rules worker (the router's, for the Reload of
the starter rulebook) as a child of the desktop process; no palette and no box shows."""
import os

import desktop_app
import harness
import road_support


def test():
    with harness.Desktop() as d:
        road = road_support.fresh(d)
        assert not os.path.exists(road.folder)
        tray = road.tray()
        assert tray is not None and not tray.shown, tray

        launch = road.start("--tray")
        w = road.running()
        assert w["palette_visible"] == "0" and w["boxes"] == "0", w
        assert road.bytes_of("rules.yaml") == desktop_app.starter_rulebook()
        assert sorted(os.listdir(road.folder)) == ["rules.yaml"], os.listdir(road.folder)
        tray = road.tray("the tray icon", lambda t: t.shown)
        assert len(tray.shown) == 1, tray

        desktop = int(w["pid"])
        procs = harness.wait_for("the router's worker",
                                 lambda: (p := road.processes()) and len(p) == 2 and p)
        workers = [p for p in procs if p[0] != desktop]
        assert len(workers) == 1 and workers[0][1] == desktop, procs
        # Nothing asks for the observer's worker until a run observes a target.
        assert len(road.processes()) == 2

        road.exit(launch)
        road.ended()
        road.tray("the tray icon to go", lambda t: not t.shown)


if __name__ == "__main__":
    harness.main(test)
