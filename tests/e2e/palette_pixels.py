"""Pictures of the palette and the status window as the X server shows them (GetPixel does not
see what Direct2D draws under Wine): a rectangle of a saved screenshot as RGB pixels, and the
colour tests the palette and status tests make of them."""
import subprocess

import harness

WORK = (0, 0, 1280, 800)  # Wine's work area is the whole virtual desktop
# Where the status window shows at 96 DPI: centred at the bottom of the work area.
STATUS = ((WORK[0] + WORK[2] - 496) // 2, WORK[3] - 40 - 52, (WORK[0] + WORK[2] + 496) // 2,
          WORK[3] - 40)


def desktop_origin(desktop):
    """Where the virtual desktop's top-left corner is on the X screen."""
    win = harness.wait_for("the Wine desktop window", desktop.x_window)
    info = harness.run(["xwininfo", "-id", win]).stdout
    x = y = 0
    for line in info.splitlines():
        if "Absolute upper-left X:" in line:
            x = int(line.split(":")[1])
        if "Absolute upper-left Y:" in line:
            y = int(line.split(":")[1])
    return x, y


def pixels(path, rect, origin=(0, 0)):
    """The pixels of `rect` (desktop coordinates, left, top, right, bottom) in the screenshot,
    row by row, as (r, g, b)."""
    left, top, right, bottom = rect
    w, h = right - left, bottom - top
    raw = subprocess.run(["magick", path, "-crop", f"{w}x{h}+{left + origin[0]}+{top + origin[1]}",
                          "+repage", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    assert len(raw) == w * h * 3, (len(raw), w, h)
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def rgb_of(colorref):
    """A COLORREF (0x00BBGGRR) as (r, g, b)."""
    return colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF


def near(p, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(p, colour))


def count_near(points, colour, tolerance=0):
    return sum(1 for p in points if near(p, colour, tolerance))


def status_strip(desktop, picture, status, showing):
    """The inside of the status window at `status` once a screenshot shows it painted: a window
    is shown before it is painted, so the picture is taken again until its dark blue is in it,
    for as long as `showing()` says the window still shows (on a loaded machine one picture may
    take a good part of its time)."""
    inside = (status[0] + 20, status[1] + 4, status[2] - 20, status[3] - 4)
    origin = desktop_origin(desktop)

    def painted():
        shown_before = showing()
        strip = pixels(desktop.screenshot(picture), inside, origin)
        blue = sum(1 for r, g, b in strip if b > r + 25 and max(r, g, b) < 90)
        if blue > len(strip) // 2:
            return strip
        assert shown_before, "the status window hid before a picture showed it painted"
        return None
    return harness.wait_for("the status window painted", painted, timeout=10)


def label_colours(strip):
    """How many pixels have the normal label colour (teal) and the urgent one (orange) that
    only Direct2D draws."""
    teal = sum(1 for r, g, b in strip if g > 150 and g > r + 60 and g > b + 10)
    orange = sum(1 for r, g, b in strip if r > 200 and 120 < g < r - 20 and b < g - 30)
    return teal, orange
