"""The journal read against `jq -c .`: a journal of 400,000 records in the one form the program
writes, read back by `pellmoran-check history DIR`, `pellmoran-check timings DIR` and `jq -c .`,
each as a whole process with its output in a file. The two compact prints must be byte-identical;
the times are the medians of interleaved rounds. Prints the ratios and, given a path, writes them
there as JSON for the figures table.

usage: history_vs_jq.py PELLMORAN_CHECK [OUTPUT.json]"""
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RECORDS = 400_000
# A rulebook fingerprint stays the same until the rulebook is edited.
BOOK_RECORDS = 1000
ROUNDS = int(os.environ.get("PELLMORAN_HISTORY_ROUNDS", "3"))
RULES = ["edge.next-tab", "edge.previous-tab", "window.left", "window.right", "window.maximize",
         "explorer.parent", "edge.zoom-in", "edge.address-bar", "explorer.search"]
OUTCOMES = ["verified", "unverified", "blocked", "cancelled", "failed"]


def action_names():
    """The approved actions in code order, as the program's own table lists them."""
    with open(os.path.join(SOURCE, "src", "policy", "action.h"), encoding="utf-8") as f:
        text = f.read()
    table = re.search(r"ACTION_NAMES = \{(.*?)\};", text, re.S).group(1)
    return re.findall(r'"([a-z_]+)"', table)


def make_journal(path):
    """Runs of four steps a few seconds apart, all steps of a run under the run's rulebook, and
    the rulebook edited every 250 runs; a few steps without a dispatch time."""
    rnd = random.Random(42)
    actions = action_names()
    now, run, book = 1_700_000_000, 0, 0
    lines = []
    for i in range(RECORDS):
        step = 1 + i % 4
        if i % BOOK_RECORDS == 0:
            book = rnd.getrandbits(64)
        if step == 1:
            run = now * 1_000_000 + rnd.randrange(1_000_000)
        now += rnd.randrange(80)
        outcome = "verified" if rnd.randrange(10) else OUTCOMES[rnd.randrange(5)]
        dispatch = str(100 + rnd.randrange(50_000)) if rnd.randrange(20) else "null"
        lines.append(
            f'{{"unix_seconds":{now},"run":{run},"book":{book},'
            f'"rule":"{RULES[rnd.randrange(len(RULES))]}","step":{step},'
            f'"action":"{actions[rnd.randrange(len(actions))]}",'
            f'"trigger":"{"palette" if rnd.randrange(3) else "shortcut"}",'
            f'"outcome":"{outcome}","dispatch_us":{dispatch},'
            f'"elapsed_us":{200 + rnd.randrange(1_300_000)}}}\n')
    with open(path, "w", encoding="ascii") as f:
        f.writelines(lines)


def timed(argv, out_path):
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        subprocess.run(argv, stdout=out, stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    checker = sys.argv[1]
    if shutil.which("jq") is None:
        print("history vs jq: jq is not installed", file=sys.stderr)
        return 1
    folder = tempfile.mkdtemp(prefix="pm-history-jq-")
    try:
        journal = os.path.join(folder, "history.jsonl")
        make_journal(journal)
        outputs = {name: os.path.join(folder, name + ".out") for name in ("jq", "history", "timings")}
        commands = {"jq": ["jq", "-c", ".", journal], "history": [checker, "history", folder],
                    "timings": [checker, "timings", folder]}
        times = {name: [] for name in commands}
        for _ in range(ROUNDS):
            for name, argv in commands.items():
                times[name].append(timed(argv, outputs[name]))
        if not same_bytes(outputs["jq"], outputs["history"]):
            print("history vs jq: the outputs differ", file=sys.stderr)
            return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    median = {name: statistics.median(t) for name, t in times.items()}
    figures = {
        "records": RECORDS, "rounds": ROUNDS,
        "seconds": median,
        "jq_over_history": median["jq"] / median["history"],
        "timings_over_history": median["timings"] / median["history"],
    }
    print(f"history vs jq ({RECORDS} records, medians of {ROUNDS}): jq -c . {median['jq']:.3f} s, "
          f"history {median['history']:.3f} s, timings {median['timings']:.3f} s")
    print(f"jq -c . / history: {figures['jq_over_history']:.2f} (at least 10)")
    print(f"timings / history: {figures['timings_over_history']:.2f} (at most 1)")
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as f:
            json.dump(figures, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
