"""The figures of one ./dev bench run in one table: every ratio against its peer (ours, the
peer's, the ratio, the goal) from the benchmark programs' JSON output and the journal
comparison, then the desktop program's figures under Wine when they were measured.

usage: figures_table.py RESULTS_DIR WINE_FIGURES_JSON"""
import json
import os
import platform
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


class Benchmarks:
    """One program's results: the least time of repeated benchmarks ("min" aggregate), else the
    time of the one run, in seconds; and counters by benchmark."""

    def __init__(self, data):
        self.seconds = {}
        self.counters = {}
        for b in (data or {}).get("benchmarks", []):
            if b.get("error_occurred") or b.get("skipped"):
                continue
            name = b.get("run_name", b.get("name", "")).split("/")[0]
            t = b.get("cpu_time", 0) * UNIT_SECONDS.get(b.get("time_unit", "ns"), 1e-9)
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "min":
                    self.seconds[name] = t
            elif name not in self.seconds:
                self.seconds[name] = t
                self.counters[name] = b

    def time(self, name):
        return self.seconds.get(name)

    def counter(self, name, key):
        return self.counters.get(name, {}).get(key)


def human_seconds(s):
    if s is None:
        return "not measured"
    if s >= 1:
        return f"{s:.2f} s"
    if s >= 1e-3:
        return f"{s * 1e3:.3g} ms"
    return f"{s * 1e6:.3g} us"


def ratio_row(label, ours, peer, goal, ratio=None, show=human_seconds):
    """`ratio` defaults to ours / peer; `goal` is (text, test of the ratio) or None."""
    if ratio is None and ours and peer:
        ratio = ours / peer
    met = "" if goal is None or ratio is None else ("yes" if goal[1](ratio) else "NO")
    return [label, show(ours), show(peer), "not measured" if ratio is None else f"{ratio:.2f}",
            "printed" if goal is None else goal[0], met]


def at_most(x):
    return (f"<= {x:g}", lambda r: r <= x)


def at_least(x):
    return (f">= {x:g}", lambda r: r >= x)


def above(x):
    return (f"> {x:g}", lambda r: r > x)


def print_table(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


def ratio_rows(results):
    compile_ = Benchmarks(load(os.path.join(results, "bench_compile.json")))
    document = Benchmarks(load(os.path.join(results, "bench_document.json")))
    worker = Benchmarks(load(os.path.join(results, "bench_worker.json")))
    history = load(os.path.join(results, "history_vs_jq.json")) or {}
    seconds = history.get("seconds", {})
    c = compile_.time
    d = document.time
    us = lambda v: "not measured" if v is None else f"{v:.1f} us"
    route = worker.counter("BM_RouteRoundTrip", "p50_us")
    ping = worker.counter("BM_SocketPingPong", "p50_us")
    return [
        # The journal: our time against jq's, so the ratio is the peer's over ours.
        ratio_row("history: jq -c . / pellmoran-check history (400k records)",
                  seconds.get("history"), seconds.get("jq"), at_least(10),
                  ratio=seconds["jq"] / seconds["history"] if seconds.get("history") else None),
        ratio_row("history: timings / history", seconds.get("timings"), seconds.get("history"),
                  at_most(1)),
        ratio_row("compile / reader, maximal YAML, first", c("BM_CompileMaximalYaml"),
                  c("BM_ReadMaximalYaml"), at_most(2)),
        ratio_row("compile / reader, maximal YAML, patterns in force",
                  c("BM_RecompileMaximalYaml"), c("BM_ReadMaximalYaml"), at_most(2)),
        ratio_row("compile / reader, maximal JSON, first", c("BM_CompileMaximalJson"),
                  c("BM_ReadMaximalJson"), None),
        ratio_row("compile / reader, maximal JSON, patterns in force",
                  c("BM_RecompileMaximalJson"), c("BM_ReadMaximalJson"), at_most(2)),
        ratio_row("YAML reader / libyaml events, maximal rulebook", c("BM_ReadMaximalYaml"),
                  c("BM_LibyamlEventsMaximalYaml"), at_most(1.3)),
        ratio_row("YAML reader / libyaml events, ordinary 128 KiB", d("BM_YamlDocument"),
                  d("BM_LibyamlEvents"), at_most(1.5)),
        ratio_row("yaml-cpp load / YAML reader", d("BM_YamlDocument"), d("BM_YamlCppLoad"),
                  above(1),
                  ratio=d("BM_YamlCppLoad") / d("BM_YamlDocument")
                  if d("BM_YamlCppLoad") and d("BM_YamlDocument") else None),
        ratio_row("nlohmann parse / JSON reader", d("BM_JsonDocument"), d("BM_NlohmannParse"),
                  at_least(2),
                  ratio=d("BM_NlohmannParse") / d("BM_JsonDocument")
                  if d("BM_NlohmannParse") and d("BM_JsonDocument") else None),
        ratio_row("worker Route p50 / socketpair ping-pong p50", route, ping, at_most(1.3),
                  show=us),
    ]


def wine_rows(path):
    data = load(path) or {}

    def get(*keys):
        v = data
        for k in keys:
            v = v.get(k) if isinstance(v, dict) else None
        return v

    def row(label, value, unit, goal=None):
        goal_text = f"{goal[0]} {unit}" if goal else "printed"
        if value is None:
            return [label, "not measured", goal_text, ""]
        met = "" if goal is None else ("yes" if goal[1](value) else "NO")
        return [label, f"{value:g} {unit}", goal_text, met]

    return [
        row("working set, desktop after its runs", get("working_set_mib", "desktop"), "MiB",
            at_most(30)),
        row("working set, router worker", get("working_set_mib", "router"), "MiB", at_most(20)),
        row("working set, observer worker", get("working_set_mib", "observer"), "MiB",
            at_most(20)),
        row("start to the tray icon", get("start_ms", "tray"), "ms"),
        row("start to the first Loaded", get("start_ms", "first_loaded"), "ms"),
        row("dispatch_us, shortcut window action, p50", get("dispatch_us", "shortcut", "p50"),
            "us", at_most(1000)),
        row("dispatch_us, shortcut window action, p95", get("dispatch_us", "shortcut", "p95"),
            "us"),
        row("dispatch_us, palette command, p50", get("dispatch_us", "palette", "p50"), "us",
            at_most(3000)),
        row("dispatch_us, palette command, p95", get("dispatch_us", "palette", "p95"), "us"),
    ]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    results, wine = sys.argv[1], sys.argv[2]
    try:
        load_average = " ".join(f"{x:.2f}" for x in os.getloadavg())
    except OSError:
        load_average = "unknown"
    print(f"\nFigures: {platform.machine()}, {os.cpu_count()} CPUs, load average {load_average}")
    print_table(["ratio", "ours", "peer", "ratio", "goal", "met"], ratio_rows(results))
    print()
    print_table(["under Wine", "figure", "goal", "met"], wine_rows(wine))
    return 0


if __name__ == "__main__":
    sys.exit(main())
