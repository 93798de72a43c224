"""The stop controls with physical-looking input: the real stop-controls thread runs in a probe
program inside the Wine desktop; xdotool presses Esc and moves the mouse, SendInput injects the
same, and the probe reports the flags. The probe's own counting hooks sit behind the stop
controls' hooks, so a count that moved means the event went through them (and was passed on)."""
import os

import harness

PROBE = os.path.join(harness.BINARY, "tests", "e2e", "e2e_stop_probe.exe")
FLAGS = ("running", "paused", "stop", "active")


class Probe:
    def __init__(self, desktop):
        self.folder = harness.CommandFolder(desktop, PROBE, "stop-", "the stop controls to start")
        assert self.folder.ready != "failed", "the stop controls could not be installed"

    def ask(self, command):
        """Sends one command; returns the probe's answer as a dict (numbers as ints)."""
        answer = self.folder.answer(self.folder.send(command), f"the answer to {command}")
        return {key: int(value) if value.lstrip("-").isdigit() else value
                for key, value in answer.items()}

    def state_when(self, what, condition):
        return harness.wait_for(what, lambda: (s := self.ask("state")) and condition(s) and s,
                                timeout=15)

    def fresh_command(self):
        """Ends any run, resumes (which forgets the last Esc press) and begins a command."""
        self.ask("end")
        self.ask("resume")
        begun = self.ask("begin")
        assert begun["result"] == "begun", begun
        return begun


def flags(state):
    return {k: state[k] for k in FLAGS}


def expect(state, **want):
    got = {k: state[k] for k in want}
    assert got == want, f"expected {want}, got {flags(state)}"


def test():
    with harness.Desktop() as d:
        probe = Probe(d)
        d.focus()
        expect(probe.ask("state"), running=0, paused=0, stop=0, active=1)

        # One physical Esc stops the running command and nothing more.
        before = probe.fresh_command()
        harness.xdotool("key", "Escape")
        s = probe.state_when("the Esc release", lambda s: s["esc_up_physical"] > before["esc_up_physical"])
        expect(s, running=1, stop=1, paused=0, esc_down=0)

        # A second press within 500 ms pauses.
        before = probe.fresh_command()
        harness.xdotool("key", "--delay", "100", "Escape", "Escape")
        s = probe.state_when("both Esc releases",
                             lambda s: s["esc_up_physical"] >= before["esc_up_physical"] + 2)
        expect(s, running=1, stop=1, paused=1)

        # A held Esc repeats key-downs, and still counts as one press.
        before = probe.fresh_command()
        harness.xdotool("keydown", "Escape")
        try:
            probe.state_when("auto-repeated Esc key-downs",
                             lambda s: s["esc_down_physical"] >= before["esc_down_physical"] + 3)
        finally:
            harness.xdotool("keyup", "Escape")
        s = probe.state_when("the Esc release", lambda s: s["esc_up_physical"] > before["esc_up_physical"])
        expect(s, running=1, stop=1, paused=0, esc_down=0)

        # Injected Esc presses and an injected move of 200 pixels change nothing.
        probe.fresh_command()
        s = probe.ask("inject-esc")
        assert s["result"] == "ok", s
        expect(s, running=1, stop=0, paused=0, esc_down=0)
        s = probe.ask("inject-esc")
        expect(s, running=1, stop=0, paused=0)
        s = probe.ask("inject-move")
        assert s["result"] == "ok", s
        expect(s, running=1, stop=0, paused=0)

        # Physical moves: within 30 pixels of the start position allowed, beyond it a pause.
        probe.ask("end")
        probe.ask("resume")
        seen = probe.ask("state")["moves_physical"]
        harness.xdotool("mousemove", "640", "400")
        s = probe.state_when("the move to the start", lambda s: s["moves_physical"] > seen)
        base_x, base_y = s["last_move_x"] - 640, s["last_move_y"] - 400
        s = probe.fresh_command()
        assert (s["start_x"], s["start_y"]) == (640 + base_x, 400 + base_y), s

        def move(x, y):
            harness.xdotool("mousemove", str(x), str(y))
            return probe.state_when(f"the move to {x},{y}", lambda s: (
                s["last_move_x"], s["last_move_y"]) == (x + base_x, y + base_y))

        expect(move(670, 400), running=1, stop=0, paused=0)
        expect(move(661, 421), running=1, stop=0, paused=0)
        expect(move(661, 422), running=1, stop=1, paused=1)

        # Shutdown: WM_QUIT ends the thread, which leaves everything stopped.
        s = probe.ask("quit")
        assert s["result"] == "ok", s
        expect(s, active=0, paused=1, stop=1)
        probe.ask("end")
        probe.ask("resume")
        s = probe.ask("begin")
        assert s["result"] == "Stop controls unavailable. Restart Pellmoran", s
        expect(s, running=0)


if __name__ == "__main__":
    harness.main(test)
