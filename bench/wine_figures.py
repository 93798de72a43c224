"""Figures of the desktop program under Wine, printed by ./dev bench (never a test): the start-up
times to the tray icon and to the first Loaded, dispatch_us of the first step over palette runs
of "maximize" and rule shortcut runs (from the journal through pellmoran-check timings), the
working set of the desktop process and of each worker (peak, and after the runs), and the
program files' sizes. It drives the real programs on the private display that tools/inner.sh
starts, with the end-to-end tests' harness and probes."""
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
# The starter rulebook's own rules and two shortcuts of the bench's; a journal record a long time
# expired, so that the executor's prune right after the first Loaded shows from outside.
SHORTCUTS = b"""  - {id: bench.big, trigger: {exact: bench big}, action: maximize, shortcut: Ctrl+Alt+M}
  - {id: bench.small, trigger: {exact: bench small}, action: restore, shortcut: Ctrl+Alt+R}
"""
EXPIRED = json.dumps({"unix_seconds": 1, "run": 1_000_000, "book": 1, "rule": "old", "step": 1,
                      "action": "maximize", "trigger": "palette", "outcome": "verified",
                      "dispatch_us": 1, "elapsed_us": 2}, separators=(",", ":")) + "\n"


def mib(n):
    return f"{n / 1048576:.1f} MiB"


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
    lines = []
    with harness.Desktop() as d:
        d.start("notepad")
        d.start(road_support.BROWSER)
        road = road_support.fresh(d, rulebook=desktop_app.starter_rulebook() + SHORTCUTS)
        road.write("history.jsonl", EXPIRED.encode())

        times = road.look("startup", harness.to_windows_path(road.local),
                          harness.to_windows_path(road.program), "--tray")
        assert times is not None, "the start-up probe failed"
        w = road.running()
        desktop_pid = int(w["pid"])
        lines.append(f"start to tray icon: {float(times['tray_ms']):.0f} ms; "
                     f"start to first Loaded: {float(times['loaded_ms']):.0f} ms")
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
        lines.append(f"dispatch_us of the first step under Wine ({RUNS} runs each), "
                     "pellmoran-check timings:")
        for row in timings.splitlines():
            fields = row.split(",")
            if fields[1] in ("window.maximize", "bench.big"):
                lines.append(f"  {fields[2]:8} {fields[1]:16} runs {fields[3]:>3}, verified "
                             f"{fields[4]:>3}, p50 {fields[5]} us, p95 {fields[6]} us")
        lines.append("working set (after the start, after the runs, peak):")
        for role, (_, ws, peak) in sorted(after.items()):
            first = mib(at_start[role][1]) if role in at_start else "-"
            lines.append(f"  {role:16} {first:>10} {mib(ws):>10} {mib(peak):>10}")
        road.post(desktop_app.WM_QUIT)
        harness.wait_for("the program's end", lambda: not road.processes())
    for name, path in (("pellmoran.exe", desktop_app.PELLMORAN),
                       ("pellmoran-check.exe", desktop_app.CHECKER)):
        lines.append(f"{name}: {os.path.getsize(path)} bytes, {stripped_size(path)} stripped")
    return lines


def stripped_size(path):
    """The size without symbols and debug information, as a release would ship it."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "stripped.exe")
        r = harness.run(["x86_64-w64-mingw32-strip", "-o", out, path])
        return f"{os.path.getsize(out)} bytes" if r.returncode == 0 else "unknown"


def main():
    try:
        lines = figures()
    except AssertionError as e:
        print(f"wine figures: FAILED: {e}", file=sys.stderr)
        return 1
    print("Wine figures (Wine 10 on Xvfb):")
    for line in lines:
        print(f"  {line}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
