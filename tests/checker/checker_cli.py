"""pellmoran-check as a process: whole outputs and exit statuses of every command form.

Usage: checker_cli.py [EMULATOR] PROGRAM   (EMULATOR is wine for the Windows build)"""
import os
import subprocess
import sys
import tempfile

args = sys.argv[1:]
PROGRAM = args[-1]
EMULATOR = args[:-1]
ON_WINDOWS = bool(EMULATOR)

USAGE = ("pellmoran-check [RULEBOOK|-] [APP.EXE COMMAND]\n"
         "pellmoran-check history DIRECTORY [SEARCH]\n"
         "pellmoran-check timings DIRECTORY\n")
HEADER = "21 enabled rules | Ctrl+Space | offline dry run\n"
STARTER_ROWS = [
    ("window.left", "snap left", "snap left"),
    ("window.right", "snap right", "snap right"),
    ("window.maximize", "maximize", "maximize"),
    ("window.restore", "restore", "restore"),
    ("window.minimize", "minimize", "minimize"),
    ("edge.next-tab", "next tab", "next tab"),
    ("edge.previous-tab", "previous tab", "previous tab"),
    ("edge.last-tab", "last tab", "last tab"),
    ("edge.address", "address bar", "address bar"),
    ("edge.find", "find on page", "find on page"),
    ("edge.zoom-in", "zoom in", "zoom in"),
    ("edge.zoom-out", "zoom out", "zoom out"),
    ("edge.reset-zoom", "reset zoom", "reset zoom"),
    ("edge.top", "page top", "page top"),
    ("edge.bottom", "page bottom", "page bottom"),
    ("explorer.parent", "parent folder", "parent folder"),
    ("explorer.back", "go back", "go back"),
    ("explorer.forward", "go forward", "go forward"),
    ("explorer.search", "search folder", "search folder"),
    ("explorer.path", "edit path", "edit path"),
    ("edge.research", "research view", "snap left  /  address bar"),
]
LISTING = HEADER + "".join(f"{i:<25} {l:<16} {s}\n" for i, l, s in STARTER_ROWS) + USAGE


def path_arg(path):
    return "Z:" + path.replace("/", "\\") if ON_WINDOWS else path


def record(unix, run, book, rule, step, action, trigger, outcome, dispatch, elapsed):
    d = "null" if dispatch is None else str(dispatch)
    return (f'{{"unix_seconds":{unix},"run":{run},"book":{book},"rule":"{rule}","step":{step},'
            f'"action":"{action}","trigger":"{trigger}","outcome":"{outcome}",'
            f'"dispatch_us":{d},"elapsed_us":{elapsed}}}')


def main():
    tmp = tempfile.mkdtemp(prefix="pm-checker-")
    empty = os.path.join(tmp, "empty")
    journal = os.path.join(tmp, "journal")
    os.makedirs(empty)
    os.makedirs(journal)
    lines = [
        record(5, 4, 3, "edge.next-tab", 1, "next_tab", "palette", "verified", 40, 412),
        record(6, 5, 3, "edge.next-tab", 1, "next_tab", "palette", "cancelled", None, 90),
        record(7, 6, 3, "edge.next-tab", 1, "next_tab", "palette", "verified", 10, 300),
        record(8, 7, 3, "edge.next-tab", 2, "next_tab", "palette", "verified", 5, 10),
        record(9, 8, 3, "edge.next-tab", 1, "next_tab", "shortcut", "verified", 7, 20),
        record(9, 9, 2, "window.left", 1, "snap_left", "shortcut", "failed", None, 20),
    ]
    with open(os.path.join(journal, "history.jsonl"), "w", encoding="utf-8", newline="\n") as f:
        # Spacing differs from the canonical form, and one line is not a record.
        f.write(lines[0].replace(",", ", ") + "\n")
        f.write("not a record\n")
        f.write("\n".join(lines[1:]) + "\n")
    # Longer than the checker's print chunks: every line whole and in order across them.
    long_journal = os.path.join(tmp, "long")
    os.makedirs(long_journal)
    long_lines = [record(10 + i, 100 + i, 5000 - i, f"rule.{i % 7}", 1, "maximize",
                         "shortcut" if i % 3 else "palette", "verified" if i % 2 else "failed",
                         i, 20) for i in range(3000)]
    with open(os.path.join(long_journal, "history.jsonl"), "w", encoding="utf-8",
              newline="\n") as f:
        f.write("".join(l + "\n" for l in long_lines))
    long_timings = "".join(
        f"{5000 - i},rule.{i % 7},{'Shortcut' if i % 3 else 'Palette'},1,{i % 2},{i},{i},{i}\n"
        for i in reversed(range(3000)))
    big = os.path.join(tmp, "big.yaml")
    with open(big, "wb") as f:
        f.write(b"#" * 131073)
    listing_book = os.path.join(tmp, "rules.yaml")
    with open(listing_book, "w", encoding="utf-8", newline="\n") as f:
        f.write("version: 1\nrules:\n  - id: caf\xe9-is-not-an-id\n"
                "    trigger: {exact: x}\n    action: maximize\n")
    unicode_book = os.path.join(tmp, "r\u00e9gles.yaml")  # a non-ASCII path argument
    with open(unicode_book, "w", encoding="utf-8", newline="\n") as f:
        f.write("version: 1\nrules:\n  - id: a\n    trigger: {exact: \"\xc9t\xe9 ok\"}\n"
                "    action: maximize\n")

    canonical = [lines[0]] + lines[1:]
    cases = [
        ([], LISTING, "", 0),
        (["-"], LISTING, "", 0),
        (["-h"], USAGE, "", 0),
        (["--help", "ignored"], USAGE, "", 0),
        (["-", "msedge.exe", "next", "tab"], HEADER + "edge.next-tab => next tab\n", "", 0),
        (["-", "MSEDGE.EXE", "next tab"], HEADER + "edge.next-tab => next tab\n", "", 0),
        (["-", "notepad.exe", "snap"], HEADER,
         'No action (Unknown). Suggestions: ["snap left", "snap right"]\n', 1),
        (["-", "C:\\Apps\\msedge.exe", "next", "tab"], HEADER, None, 1),
        ([path_arg(big)], "", "invalid data\n", 1),
        ([path_arg(unicode_book)], "1 enabled rules | Ctrl+Space | offline dry run\n"
         + f"{'a':<25} {'\u00e9t\u00e9 ok':<16} maximize\n" + USAGE, "", 0),
        ([path_arg(unicode_book), "notepad.exe"], None, "", 0),
        (["history"], "", "history DIRECTORY [SEARCH]\n", 1),
        (["timings"], "", "timings DIRECTORY\n", 1),
        (["history", path_arg(empty)], "", "", 0),
        (["timings", path_arg(empty)],
         "book,rule,trigger,attempts,first_step_verified,p50_us,p95_us,p99_us\n", "", 0),
        (["history", path_arg(journal)], "".join(l + "\n" for l in canonical), "", 0),
        (["history", path_arg(journal), "SHORTCUT"],
         "".join(l + "\n" for l in canonical if '"shortcut"' in l), "", 0),
        (["timings", path_arg(journal)],
         "book,rule,trigger,attempts,first_step_verified,p50_us,p95_us,p99_us\n"
         "2,window.left,Shortcut,1,0,no_dispatch,no_dispatch,no_dispatch\n"
         "3,edge.next-tab,Palette,3,2,40,no_dispatch,no_dispatch\n"
         "3,edge.next-tab,Shortcut,1,1,7,7,7\n", "", 0),
        (["history", path_arg(long_journal)], "".join(l + "\n" for l in long_lines), "", 0),
        (["timings", path_arg(long_journal)],
         "book,rule,trigger,attempts,first_step_verified,p50_us,p95_us,p99_us\n" + long_timings,
         "", 0),
    ]
    failures = 0
    for argv, want_out, want_err, want_code in cases:
        r = subprocess.run(EMULATOR + [PROGRAM] + argv, capture_output=True, timeout=60)
        out = r.stdout.decode("utf-8", "replace")
        err = r.stderr.decode("utf-8", "replace")
        problems = []
        if r.returncode != want_code:
            problems.append(f"status {r.returncode}, expected {want_code}")
        if want_out is not None and out != want_out:
            problems.append(f"stdout {out!r}\n  expected {want_out!r}")
        if want_err is not None and err != want_err:
            problems.append(f"stderr {err!r}\n  expected {want_err!r}")
        if want_err is None and want_code == 1 and (err.count("\n") != 1 or not err.startswith("No action (WrongApp)")):
            problems.append(f"stderr {err!r}: expected one No action (WrongApp) line")
        if problems:
            failures += 1
            print(f"FAILED {argv}:\n  " + "\n  ".join(problems))
    if not ON_WINDOWS:
        # Arguments that are not UTF-8 are refused before any command runs.
        r = subprocess.run([PROGRAM, "-", "msedge.exe", b"next \xff"], capture_output=True,
                           timeout=60)
        if (r.returncode, r.stdout, r.stderr) != (1, b"", b"command-line arguments must be valid Unicode\n"):
            failures += 1
            print(f"FAILED invalid argument: {r.returncode} {r.stdout!r} {r.stderr!r}")
    if not ON_WINDOWS and os.path.exists("/dev/full"):
        # Output that cannot be written is a failure, not a silent success.
        with open("/dev/full", "wb") as full:
            r = subprocess.run([PROGRAM], stdout=full, stderr=subprocess.PIPE, timeout=60)
        if (r.returncode, r.stderr) != (1, b"failed to write to standard output\n"):
            failures += 1
            print(f"FAILED full stdout: {r.returncode} {r.stderr!r}")
    # A rulebook whose compile fails prints nothing and says why on one line.
    r = subprocess.run(EMULATOR + [PROGRAM, path_arg(listing_book)], capture_output=True, timeout=60)
    if r.returncode != 1 or r.stdout or r.stderr.count(b"\n") != 1 or b"rule 1" not in r.stderr:
        failures += 1
        print(f"FAILED compile error: {r.returncode} {r.stdout!r} {r.stderr!r}")
    print(f"checker_cli: {len(cases) + 1 - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


main()
