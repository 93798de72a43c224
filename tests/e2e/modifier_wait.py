"""The modifier wait of a chord step with physical keys: the real executor thread in a probe
program runs a browser rule against the browser fixture while xdotool holds Shift. Held past the
wait, the step is refused and nothing is sent; released within it, the chord goes out and
verifies. The run's journal line is read back from the probe's profile folder."""
import os

import desktop_app
import harness

PROBE = os.path.join(harness.BINARY, "tests", "e2e", "e2e_executor_probe.exe")
NEXT_TAB = 0
# The modifier wait of the chord step, in microseconds.
MODIFIER_RELEASE_TIMEOUT_US = 750_000


class Probe:
    def __init__(self, desktop):
        self.folder = harness.CommandFolder(desktop, PROBE, "executor-",
                                            "the probe to start the executor", timeout=60)
        assert self.folder.ready == "ok", self.folder.ready

    def send(self, command):
        return self.folder.send(command)

    def progress(self, n):
        """Whether Shift was down when the run's progress message arrived."""
        # Polled finely: the key must come up well within the wait that has just begun.
        shift = harness.wait_for("the run's progress message",
                                 lambda: self.folder.read(f"progress-{n}"), interval=0.002)
        return shift == "shift=1"

    def answer(self, n):
        return self.folder.answer(n, "the run's final message")


def record(answer, outcome, dispatched):
    line = answer["journal"]
    rec = desktop_app.parse_record(line)
    assert (rec["rule"], rec["step"], rec["action"], rec["trigger"], rec["outcome"]) == \
        ("edge.next-tab", 1, "next_tab", "shortcut", outcome), line
    assert (rec["dispatch_us"] is not None) == dispatched, line
    assert rec["unix_seconds"] >= rec["run"] // 1_000_000, line
    if dispatched:
        assert 0 < rec["dispatch_us"] <= rec["elapsed_us"], line
    return rec


def test():
    with harness.Desktop() as d:
        probe = Probe(d)
        d.focus()

        # Held for longer than the wait: refused once the wait has run out, nothing sent.
        harness.xdotool("keydown", "shift")
        try:
            n = probe.send(f"run {NEXT_TAB}")
            assert probe.progress(n), "Shift was not down as the step began"
            answer = probe.answer(n)
        finally:
            harness.xdotool("keyup", "shift")
        assert (answer["final"], answer["urgent"]) == \
            ("Release modifier keys and try again", "1"), answer
        assert answer["title"] == "Tab 1 - Fixture", answer
        rec = record(answer, "blocked", dispatched=False)
        assert rec["elapsed_us"] >= MODIFIER_RELEASE_TIMEOUT_US, rec
        print(f"figure: Shift held: refused with elapsed_us {rec['elapsed_us']}")

        # Released within the wait: the chord goes out and the next tab is selected.
        harness.xdotool("keydown", "shift")
        try:
            n = probe.send(f"run {NEXT_TAB}")
            assert probe.progress(n), "Shift was not down as the step began"
        finally:
            harness.xdotool("keyup", "shift")
        answer = probe.answer(n)
        assert (answer["final"], answer["urgent"]) == ("Done    /    next tab", "0"), answer
        assert answer["title"] == "Tab 2 - Fixture", answer
        rec = record(answer, "verified", dispatched=True)
        print(f"figure: Shift released after the step began: dispatch_us {rec['dispatch_us']}")

        probe.send("exit")


if __name__ == "__main__":
    harness.main(test)
