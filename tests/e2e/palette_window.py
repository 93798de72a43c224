"""The palette and the status window of the desktop program under Wine, painted with GDI (a new
prefix has no "Segoe UI", so the status window falls back to GDI): Ctrl+Space over Notepad opens
the palette centred a third down the work area with curved corners, the edit box focused and
Notepad's rows; typing refreshes the rows and resizes the palette to them; Enter on "maximize"
runs it (Notepad maximized, a verified palette line in the journal); the run's text shows in the
status window at the bottom of the work area, lets a click through to the window below and hides
after its time; a row chosen with Down runs on Enter; a click in the Options corner opens the Options menu,
and once it is dismissed Esc closes the palette and gives Notepad the foreground back.
Screenshots of the open palette and of the overlay are saved; the palette's shows the accent
colour in its header and around its search field."""
import desktop_app
import harness
import palette_pixels as px

RULEBOOK = b"""version: 1
rules:
  - {id: big, trigger: {exact: maximize}, action: maximize}
  - {id: small, trigger: {exact: minimize}, action: minimize}
  - {id: back, trigger: {exact: restore}, action: restore, shortcut: Ctrl+Alt+R}
  - {id: tidy, trigger: {exact: tidy up}, steps: [restore, snap_left, maximize]}
  - {id: tab, trigger: {exact: next tab}, when: {app: msedge.exe}, action: next_tab}
"""

ACCENT = px.rgb_of(0x596A00)
GDI_BACKGROUND = px.rgb_of(0x3A2B10)
WS_EX_TRANSPARENT, WS_EX_LAYERED, WS_EX_NOACTIVATE = 0x20, 0x80000, 0x08000000


def palette_rect(rows):
    """Where the palette is at 96 DPI: placed at its six-row size, then cut to its rows."""
    work = px.WORK
    x = work[0] + (work[2] - work[0] - 580) // 2
    y = work[1] + max(0, work[3] - work[1] - 454) // 3
    return (x, y, x + 580, y + 454 - 44 * (6 - min(rows, 6)))


def palette(app):
    return app.ask("palette")


def rows_of(p):
    return [p[f"row{i}"] for i in range(int(p["rows"]))]


def shown_with_rows(app, rows):
    seen = {}

    def shown():
        seen["last"] = p = palette(app)
        return p and p["visible"] == "1" and rows_of(p) == rows and (
            desktop_app.numbers(p["rect"]) == palette_rect(len(rows))) and p
    try:
        return harness.wait_for(f"the palette with rows {rows}", shown)
    except harness.Timeout as e:
        raise harness.Timeout(f"{e}\nlast seen {seen.get('last')}") from None


def open_palette(d, app):
    app.notepad_in_front()
    d.keys("ctrl+space")
    return harness.wait_for("the palette in front", lambda: (
        p := palette(app)) and p["visible"] == "1" and p["foreground"] == "Pellmoran.Palette.1"
        and p)


def check_open_palette(d, p):
    r = desktop_app.numbers(p["rect"])
    assert r == palette_rect(4), p
    assert p["region"] == "1" and p["corner_in"] == "0" and p["far_corner_in"] == "0", p
    assert p["edge_in"] == "1", p
    assert desktop_app.numbers(p["edit_rect"]) == (68, 65, 546, 95), p
    assert desktop_app.numbers(p["list_rect"]) == (18, 136, 562, 136 + 4 * 44), p
    assert p["item_height"] == "44" and p["selection"] == "-1", p
    assert p["focus_is_edit"] == "1" and p["edit_text"] == "", p

    # The header's Options corner is drawn in the accent colour, and so is the search field's
    # frame just below the header.
    origin = px.desktop_origin(d)
    options = (r[0] + 486, r[1] + 10, r[0] + 558, r[1] + 46)
    frame_top = (r[0] + 21, r[1] + 54, r[0] + 559, r[1] + 55)

    def accent_shown():
        shot = d.screenshot("palette-open")
        return (px.count_near(px.pixels(shot, options, origin), ACCENT, 24) >= 8 and
                px.count_near(px.pixels(shot, frame_top, origin), ACCENT) == 538)
    harness.wait_for("the accent colour in the palette's header", accent_shown, timeout=15)


STATUS = px.STATUS
STATUS_CENTRE = ((STATUS[0] + STATUS[2]) // 2, (STATUS[1] + STATUS[3]) // 2)


def status_click(d):
    """The xdotool arguments of a click at the status window's centre, worked out before the run:
    the status shows for 2.4 s only, and on a loaded machine finding where the desktop is takes
    much of that. The pointer moves only with the click: a move while the rule runs would stop
    it."""
    origin = px.desktop_origin(d)
    return ["mousemove", str(STATUS_CENTRE[0] + origin[0]), str(STATUS_CENTRE[1] + origin[1]),
            "click", "1"]


def check_overlay(app, watch, click, fields):
    """The run's text in the status window: placed at the bottom of the work area, click-through,
    hidden after its time."""
    harness.xdotool(*click)
    assert fields["text"] == "Done    /    maximize", fields
    assert desktop_app.numbers(fields["rect"]) == STATUS, fields
    style = int(fields["exstyle"])
    assert style & WS_EX_TRANSPARENT and style & WS_EX_LAYERED and style & WS_EX_NOACTIVATE, style

    fields = app.status_hidden(watch, "the click below the status window")
    assert fields.get("clicked") == f"{STATUS_CENTRE[0]},{STATUS_CENTRE[1]}", fields
    assert int(fields["click_ms"]) < int(fields["hidden_ms"]), fields
    # Shown for 2.4 s from the moment it appeared, not the 4.4 s of an urgent message.
    assert 2000 <= int(fields["hidden_ms"]) < 4400, fields


def check_overlay_picture(d, app, watch, fields):
    """The GDI fallback as the X server shows it: its own dark background, white text and no
    coloured label. Taken of a run that leaves Notepad clear of the status window: Wine may
    stack a window just maximized above the topmost ones in the X picture (not in the window
    system's own order, which the click above follows)."""
    assert fields["text"] == "Done    /    restore", fields
    strip = px.status_strip(d, "status-overlay", STATUS, lambda: app.status_showing(watch))
    assert px.count_near(strip, GDI_BACKGROUND, 3) > len(strip) // 2, "no GDI background"
    assert sum(1 for p in strip if min(p) > 200) > 20, "no white text"
    assert px.label_colours(strip) == (0, 0), "the label drawn in colour"


def test():
    with harness.Desktop() as d:
        app, launch = desktop_app.over_notepad(d, RULEBOOK)
        d.focus()
        app.notepad_in_front()

        watch = app.watch_status()
        p = open_palette(d, app)
        assert rows_of(p) == ["Maximize   Window", "Minimize   Window", "Restore   Ctrl+Alt+R",
                              "Tidy up   3 steps"], p
        check_open_palette(d, p)

        d.type("m")
        shown_with_rows(app, ["Maximize   Window", "Minimize   Window"])
        d.type("ax")
        p = shown_with_rows(app, ["Maximize   Window"])
        assert desktop_app.numbers(p["list_rect"]) == (18, 136, 562, 180), p
        # The whole phrase, and "minimize" two letters away from it.
        d.type("imize")
        p = shown_with_rows(app, ["Maximize   Window", "Minimize   Window"])
        assert p["edit_text"] == "maximize", p

        click = status_click(d)
        d.keys("Return")
        check_overlay(app, watch, click, app.status_shown(watch))
        assert app.notepad()["zoomed"] == "1"
        assert palette(app)["visible"] == "0"
        r = app.records(1)
        assert len(r) == 1, r
        assert (r[0]["action"], r[0]["trigger"], r[0]["outcome"]) == (
            "maximize", "palette", "verified"), r

        # "rest" routes to no rule, but the row chosen with Down runs on Enter.
        watch = app.watch_status()
        open_palette(d, app)
        d.type("rest")
        shown_with_rows(app, ["Restore   Ctrl+Alt+R"])
        d.keys("Down")
        harness.wait_for("the row selected", lambda: palette(app)["selection"] == "0")
        d.keys("Return")
        check_overlay_picture(d, app, watch, app.status_shown(watch))
        app.zoomed("0")
        r = app.records(2)
        assert (r[1]["action"], r[1]["trigger"], r[1]["outcome"]) == (
            "restore", "palette", "verified"), r

        # A click released in the header's Options corner opens the Options menu.
        p = open_palette(d, app)
        r = desktop_app.numbers(p["rect"])
        origin = px.desktop_origin(d)
        harness.xdotool("mousemove", str(r[0] + 520 + origin[0]), str(r[1] + 28 + origin[1]),
                        "click", "1")
        harness.wait_for("the Options menu", lambda: palette(app)["menus"] == "1")
        d.keys("Escape")
        # Dismissed, the menu leaves the palette open with the edit box focused; Esc then closes
        # the palette and gives the foreground back to Notepad.
        harness.wait_for("the Options menu dismissed", lambda: (
            q := palette(app)) and q["menus"] == "0" and q["visible"] == "1" and
            q["foreground"] == "Pellmoran.Palette.1" and q["focus_is_edit"] == "1")
        d.keys("Escape")
        harness.wait_for("Notepad in front again", lambda: (
            q := palette(app)) and q["visible"] == "0" and q["foreground"] == "Notepad")
        assert len(app.journal()) == 2
        app.exit(launch)


if __name__ == "__main__":
    harness.main(test)
