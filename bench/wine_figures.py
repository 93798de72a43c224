"""Figures of the desktop program under Wine, printed by ./dev bench (never a test): the start-up
times to the tray icon and to the first Loaded, dispatch_us of the first step over palette runs
of "maximize" and rule shortcut runs (from the journal through pellmoran-check timings), the
working set of the desktop process and of each worker (peak, and after the runs), the program
files' sizes and what a 1 ms poll lasts, each figure beside the one measured before the program
was made lighter and its goal. It drives the real programs on the private display that tools/inner.sh starts, with
the end-to-end tests' harness and probes, and writes the figures as JSON to
$PELLMORAN_BUILD/bench/wine_figures.json (build/bench/wine_figures.json by default) for the
bench's table."""
import json
import os
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

import desktop_app  # noqa: E402
import harness  # noqa: E402
import road_support  # noqa: E402

RUNS = int(os.environ.get("PELLMORAN_WINE_RUNS", "50"))
BROWSER_RUNS = 3
# The starter rulebook's own rules and two shortcuts of the bench's.
SHORTCUTS = b"""  - {id: bench.big, trigger: {exact: bench big}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: bench.small, trigger: {exact: bench small}, action: restore, shortcut: Ctrl+Alt+R}
"""


# Measured before the debug information was split off and the graphics libraries were loaded at
# run time (medians of three on a loaded machine), and the goals; None where there is no goal.
BEFORE = {"desktop": 69.7, "router": 57.6, "observer": 61.5, "tray": 214.0, "first_loaded": 365.0,
          "shortcut": 1269.0, "palette": 4395.0}
GOAL = {"desktop": 30.0, "router": 20.0, "observer": 20.0, "tray": None, "first_loaded": None,
        "shortcut": 1000.0, "palette": 3000.0}
ROLES = {"desktop": "desktop", "router worker": "router", "observer worker": "observer"}
TRIGGERS = {"bench.big": "shortcut", "window.maximize": "palette"}


def mib(n):
    return f"{n / 1048576:.1f} MiB"


def beside(key, unit):
    goal = GOAL[key]
    return f"(before {BEFORE[key]:g} {unit}" + (f", goal <= {goal:g} {unit})" if goal else ")")


def json_path():
    build = os.environ.get("PELLMORAN_BUILD", "build")
    if not os.path.isabs(build):
        build = os.path.join(SOURCE, build)
    return os.path.join(build, "bench", "wine_figures.json")


def one_run(road, start, label):
    """Starts one run and waits for its journal line and its final overlay text."""
    count = len(road.journal())
    start()
    records = road.records(count + 1)
    road.status_text(f"Done    /    {label}")
    return records[count]


def restored(road):
    r = one_run(road, lambda: road.desktop.keys("ctrl+alt+r"), "bench small")
    assert r["outcome"] == "verified", r


def memory(road, desktop_pid, router_pids=()):
    """Working set and peak by role: the desktop, the router's worker (the one that the start-up
    Reload started) and the observer's (started by the first observation)."""
    out = {}
    for pid, _, ws, peak in road.processes():
        if pid == desktop_pid:
            role = "desktop"
        elif not router_pids or pid in router_pids:
            role = "router worker"
        else:
            role = "observer worker"
        out[role] = (pid, ws, peak)
    return out


def figures():
    """The figures as one dict, shaped as wine_figures.json holds them."""
    out = {"runs": RUNS}
    with harness.Desktop() as d:
        d.start("notepad")
        d.start(road_support.BROWSER)
        road = road_support.fresh(d, rulebook=desktop_app.starter_rulebook() + SHORTCUTS)
        # A record long expired, so that the executor's prune right after the first Loaded shows
        # from outside.
        road.write(desktop_app.JOURNAL, desktop_app.EXPIRED_RECORD.encode())

        times = road.ask("startup", harness.to_windows_path(road.local),
                          harness.to_windows_path(road.program), "--tray")
        assert times is not None, "the start-up probe failed"
        w = road.running()
        desktop_pid = int(w["pid"])
        out["start_ms"] = {"tray": round(float(times["tray_ms"])),
                           "first_loaded": round(float(times["loaded_ms"]))}
        d.focus()
        at_start = harness.wait_for("the router's worker", lambda: (
            m := memory(road, desktop_pid)) and len(m) == 2 and m)
        router = (at_start["router worker"][0],)

        road.in_front("Notepad")
        for _ in range(RUNS):
            r = one_run(road, lambda: road_support.palette_command(road, "maximize"), "maximize")
            assert r["outcome"] == "verified", r
            restored(road)
        for _ in range(RUNS):
            r = one_run(road, lambda: d.keys("ctrl+alt+m"), "bench big")
            assert r["outcome"] == "verified", r
            restored(road)
        # Browser runs start the observer's worker; under Wine they end before any key is sent.
        road.in_front("Chrome_WidgetWin_1")
        for _ in range(BROWSER_RUNS):
            count = len(road.journal())
            road_support.palette_command(road, "next tab")
            r = road.records(count + 1)[count]
            assert r["outcome"] == "blocked", r
        after = memory(road, desktop_pid, router)

        rc, timings = road.check("timings", road.profile())
        assert rc == 0, timings
        out["dispatch_us"] = {}
        for row in timings.splitlines():
            fields = row.split(",")
            if fields[1] in TRIGGERS:
                out["dispatch_us"][TRIGGERS[fields[1]]] = {
                    "trigger": fields[2], "rule": fields[1], "runs": int(fields[3]),
                    "verified": int(fields[4]), "p50": int(fields[5]), "p95": int(fields[6])}
        assert set(out["dispatch_us"]) == set(TRIGGERS.values()), timings
        out["working_set_mib"] = {}
        out["working_set_at_start_mib"] = {}
        out["working_set_peak_mib"] = {}
        for role, (_, ws, peak) in after.items():
            out["working_set_mib"][ROLES[role]] = round(ws / 1048576, 1)
            out["working_set_peak_mib"][ROLES[role]] = round(peak / 1048576, 1)
            if role in at_start:
                out["working_set_at_start_mib"][ROLES[role]] = round(at_start[role][1] / 1048576, 1)
        road.post(desktop_app.WM_QUIT)
        harness.wait_for("the program's end", lambda: not road.processes())
    out["poll_1ms_us"] = poll_cost()
    out["program_bytes"] = {}
    for name, path in (("pellmoran.exe", desktop_app.PELLMORAN),
                       ("pellmoran-check.exe", desktop_app.CHECKER)):
        out["program_bytes"][name] = {"file": os.path.getsize(path),
                                      "stripped": stripped_size(path)}
    return out


def lines_of(f):
    start = f["start_ms"]
    lines = [f"start to tray icon: {start['tray']} ms {beside('tray', 'ms')}; "
             f"start to first Loaded: {start['first_loaded']} ms {beside('first_loaded', 'ms')}",
             f"dispatch_us of the first step under Wine ({f['runs']} runs each), "
             "pellmoran-check timings:"]
    for key in ("shortcut", "palette"):
        t = f["dispatch_us"][key]
        lines.append(f"  {t['trigger']:8} {t['rule']:16} runs {t['runs']:>3}, verified "
                     f"{t['verified']:>3}, p50 {t['p50']} us, p95 {t['p95']} us "
                     f"{beside(key, 'us')}")
    lines.append("working set (after the start, after the runs, peak):")
    for key in ("desktop", "router", "observer"):
        if key not in f["working_set_mib"]:
            continue
        first = f["working_set_at_start_mib"].get(key)
        first = f"{first:.1f} MiB" if first is not None else "-"
        lines.append(f"  {key:10} {first:>10} {f['working_set_mib'][key]:>6.1f} MiB "
                     f"{f['working_set_peak_mib'][key]:>6.1f} MiB {beside(key, 'MiB')}")
    polls = f["poll_1ms_us"]
    lines.append("a 1 ms poll: std::this_thread::sleep_for p50 {} us, p95 {} us; the clock's sleep "
                 "p50 {} us, p95 {} us".format(polls["sleep_for"]["p50"], polls["sleep_for"]["p95"],
                                               polls["clock"]["p50"], polls["clock"]["p95"]))
    for name, size in f["program_bytes"].items():
        stripped = size["stripped"]
        lines.append(f"{name}: {size['file']} bytes, "
                     + (f"{stripped} bytes stripped" if stripped is not None else
                        "stripped size unknown"))
    return lines


def poll_cost(n=200):
    """What n sleeps of 1 ms last, through the standard library and through the program's clock."""
    probe = os.path.join(harness.BINARY, "tests", "e2e", "e2e_sleep_probe.exe")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "sleeps.txt")
        rc = harness.run_windows(probe, harness.to_windows_path(out), str(n))
        assert rc == 0 and os.path.exists(out), f"the sleep probe failed: {rc}"
        with open(out, encoding="utf-8") as f:
            a = harness.parse(f.read())
    return {way: {"p50": int(a[f"{way}.p50"]), "p95": int(a[f"{way}.p95"])}
            for way in ("sleep_for", "clock")}


def stripped_size(path):
    """The size without symbols and debug information, as a release would ship it."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "stripped.exe")
        r = harness.run(["x86_64-w64-mingw32-strip", "-o", out, path])
        return os.path.getsize(out) if r.returncode == 0 else None


def main():
    try:
        f = figures()
    except AssertionError as e:
        print(f"wine figures: FAILED: {e}", file=sys.stderr)
        return 1
    print("Wine figures (Wine 10 on Xvfb):")
    for line in lines_of(f):
        print(f"  {line}")
    path = json_path()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(f, out, indent=2)
        out.write("\n")
    print(f"  (as JSON in {path})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
