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
        assert road.tray_icons() in (None, []), road.tray_icons()

        launch = road.start("--tray")
        w = road.running()
        assert w["palette_visible"] == "0" and w["boxes"] == "0", w
        assert road.bytes_of("rules.yaml") == desktop_app.starter_rulebook()
        assert sorted(os.listdir(road.folder)) == ["rules.yaml"], os.listdir(road.folder)
        icons = harness.wait_for("the tray icon", lambda: (i := road.tray_icons()) and i)
        assert len(icons) == 1, icons

        desktop = int(w["pid"])
        procs = harness.wait_for("the router's worker",
                                 lambda: (p := road.processes()) and len(p) == 2 and p)
        workers = [p for p in procs if p[0] != desktop]
        assert len(workers) == 1 and workers[0][1] == desktop, procs
        # Nothing asks for the observer's worker until a run observes a target.
        assert len(road.processes()) == 2

        road.exit(launch)
        road.ended()
        harness.wait_for("the tray icon to go", lambda: road.tray_icons() in (None, []))


if __name__ == "__main__":
    harness.main(test)
