"""The status window painted with Direct2D and DirectWrite under Wine: with "Segoe UI" mapped to
DejaVu Sans in the prefix (for this test only), a refusal of a rule shortcut shows "RULES" in the
urgent colour and stays 4.4 s, and a run's result shows it in the normal colour and stays 2.4 s,
neither taking the foreground from Notepad; both pictures, taken from the X server,
are saved."""
import desktop_app
import harness
import palette_pixels as px

RULEBOOK = b"""version: 1
rules:
  - {id: small, trigger: {exact: minimize}, action: minimize, shortcut: Ctrl+Alt+N}
  - {id: tab, trigger: {exact: next tab}, when: {app: msedge.exe}, action: next_tab, shortcut: Ctrl+Alt+T}
"""

REPLACEMENTS = r"HKCU\Software\Wine\Fonts\Replacements"
# Direct2D's background, red 0.058, green 0.157, blue 0.21.
D2D_BACKGROUND = (15, 40, 54)


def map_segoe_ui(on):
    if on:
        args = ["reg", "add", REPLACEMENTS, "/v", "Segoe UI", "/d", "DejaVu Sans", "/f"]
    else:
        args = ["reg", "delete", REPLACEMENTS, "/v", "Segoe UI", "/f"]
    assert harness.run_windows(*args) == 0 or not on, args


def shown_status(d, app, keys, picture):
    watch = app.watch_status()
    app.notepad_in_front()
    d.keys(keys)
    fields = app.status_shown(watch)
    assert desktop_app.numbers(fields["rect"]) == px.STATUS, fields
    strip = px.status_strip(d, picture, px.STATUS, lambda: app.status_showing(watch))
    # Shown over the target without taking the foreground from it.
    assert app.notepad()["foreground"] == "Notepad"
    assert px.count_near(strip, D2D_BACKGROUND, 3) > len(strip) // 2, (
        "no Direct2D background", sorted(set(strip))[:20])
    assert sum(1 for p in strip if min(p) > 200) > 20, "no white message text"
    ended = app.status_hidden(watch)
    return fields["text"], px.label_colours(strip), int(ended["hidden_ms"])


def test():
    with harness.Desktop() as d:
        map_segoe_ui(True)
        try:
            app, launch = desktop_app.over_notepad(d, RULEBOOK)
            d.focus()

            # Neither road moves Notepad over the status window's place, where Wine's X picture
            # may show a window just maximized above the topmost ones.
            text, (teal, orange), shown_ms = shown_status(d, app, "ctrl+alt+t",
                                                          "status-direct2d-urgent")
            assert text == "Rule unavailable in this app", text
            assert orange > 10 and teal == 0, (teal, orange)
            assert shown_ms >= 4000, shown_ms

            text, (teal, orange), shown_ms = shown_status(d, app, "ctrl+alt+n", "status-direct2d")
            assert text == "Done    /    minimize", text
            assert teal > 10 and orange == 0, (teal, orange)
            assert 2000 <= shown_ms < 4400, shown_ms
            app.exit(launch)
        finally:
            map_segoe_ui(False)


if __name__ == "__main__":
    harness.main(test)
