"""The road's palette command: Notepad in front, Ctrl+Space, "maximize" typed, Enter. Notepad is
maximized, the overlay says "Done    /    maximize" (read back with WM_GETTEXT), the journal holds
one verified palette record with its dispatch time, and the checker prints that record and
counts it in its timings."""
import harness
import road_support


def test():
    with harness.Desktop() as d:
        d.start("notepad")
        road = road_support.fresh(d)
        launch = road.start_tray()
        d.focus()
        road.in_front("Notepad")
        assert road.notepad()["zoomed"] == "0"

        road_support.palette_command(road, "maximize")
        road.zoomed("1")
        road.status_text("Done    /    maximize")
        records = road.records(1)
        assert len(records) == 1, records
        r = records[0]
        assert (r["rule"], r["step"], r["action"], r["trigger"], r["outcome"]) == \
            ("window.maximize", 1, "maximize", "palette", "verified"), r
        assert isinstance(r["dispatch_us"], int) and 0 < r["dispatch_us"] <= r["elapsed_us"], r

        rc, out = road.check("history", road.profile())
        assert rc == 0, out
        assert out == road.journal()[0] + "\n", out
        rc, out = road.check("history", road.profile(), "PALETTE")
        assert rc == 0 and out == road.journal()[0] + "\n", out
        rc, out = road.check("timings", road.profile())
        assert rc == 0, out
        header, *rows = out.splitlines()
        assert header == "book,rule,trigger,attempts,first_step_verified,p50_us,p95_us,p99_us"
        want = f"{r['book']},window.maximize,Palette,1,1,{r['dispatch_us']},{r['dispatch_us']}," \
               f"{r['dispatch_us']}"
        assert rows == [want], rows
        print(f"figure: palette maximize dispatch_us {r['dispatch_us']}")
        road.exit(launch)


if __name__ == "__main__":
    harness.main(test)
