"""The road's browser command, against the browser fixture installed where the browser lives:
"next tab" from the palette. The product's workers observe through the system's UI Automation,
which Wine cannot carry this far, so the run ends blocked before any key is sent; the test build
of the program, whose workers read standard controls, switches the tab and verifies it."""
import desktop_app
import harness
import road_support

BROWSER_CLASS = "Chrome_WidgetWin_1"


def next_tab(d, program):
    road = road_support.fresh(d, program)
    launch = road.start_tray()
    d.focus()
    before = road.in_front(BROWSER_CLASS)["title"]
    road_support.palette_command(road, "next tab")
    records = road.records(1)
    assert len(records) == 1, records
    r = records[0]
    assert (r["rule"], r["action"], r["trigger"]) == ("edge.next-tab", "next_tab", "palette"), r
    return road, launch, before, r


def test():
    with harness.Desktop() as d:
        d.start(road_support.BROWSER)

        road, launch, before, r = next_tab(d, desktop_app.PELLMORAN)
        assert before == "Tab 1 - Fixture", before
        road.status_text("Accessibility unavailable. Check the target")
        assert r["outcome"] == "blocked" and r["dispatch_us"] is None, r
        assert road.window(BROWSER_CLASS)["title"] == "Tab 1 - Fixture"
        road.exit(launch)

        road, launch, before, r = next_tab(d, road_support.TEST_BUILD)
        assert before == "Tab 1 - Fixture", before
        harness.wait_for("the next tab", lambda: (
            w := road.window(BROWSER_CLASS)) and w["title"] == "Tab 2 - Fixture")
        road.status_text("Done    /    next tab")
        assert r["outcome"] == "verified" and r["dispatch_us"] > 0, r
        road.exit(launch)


if __name__ == "__main__":
    harness.main(test)
