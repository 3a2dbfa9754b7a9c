"""Zoom as a user drives it: the zoom keys on a real X display with a window manager. Each
zoom shows the picture's own pixels, each screen pixel the nearest picture pixel; a rubber
band drawn at 200 % crops exactly the picture pixels under it; Fit to Window shrinks a large
picture into the window and stays on for the next picture, which fits at its own size."""
import os
import re
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from xsession import Session  # noqa: E402

BLUE_MARK = 0x40  # every picture pixel: red = x, green = y, blue = this


def write_bmp(path, width, height):
    """A 24-bit BMP whose pixel (x, y) is (x & 255, y & 255, BLUE_MARK)."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            row += bytes((BLUE_MARK, y & 255, x & 255))
        rows.append(bytes(row) + b"\0" * (stride - len(row)))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def title(s, window):
    return s.xdotool("getwindowname", str(window))


def wait_title(s, window, pattern, what):
    got = ""
    for _ in range(30):
        got = title(s, window)
        if re.search(pattern, got):
            return got
        time.sleep(0.1)
    raise AssertionError("%s: title %r does not match %r" % (what, got, pattern))


def picture_origin(s, window):
    """Screen position of picture pixel (0, 0) at 100 %: the pixel (0, 0, mark) whose
    neighbours right and below are pixels (1, 0) and (0, 1)."""
    x, y, w, h = s.geometry(window)
    img = s.screen()
    for py in range(y, y + h - 1):
        for px in range(x, x + w - 1):
            if (img.pixel(px, py) == (0, 0, BLUE_MARK) and img.pixel(px + 1, py) == (1, 0, BLUE_MARK)
                    and img.pixel(px, py + 1) == (0, 1, BLUE_MARK)):
                return px, py
    raise AssertionError("the picture is not on the screen")


def expect_zoomed(s, origin, num, den, what, size=(160, 120)):
    """The screen shows picture pixel ((2X + 1) den / 2num) at view pixel X (both ways)."""
    img = s.screen()
    ox, oy = origin
    drawn = (size[0] * num // den, size[1] * num // den)
    bad = []
    for vy in range(0, min(drawn[1], 300) - 1, 7):
        for vx in range(0, min(drawn[0], 300) - 1, 5):
            want = ((2 * vx + 1) * den // (2 * num) & 255, (2 * vy + 1) * den // (2 * num) & 255, BLUE_MARK)
            got = img.pixel(ox + vx, oy + vy)
            if got != want:
                bad.append("%d,%d shows %s, not %s" % (vx, vy, got, want))
    assert not bad, "%s: %s" % (what, "; ".join(bad[:4]))


def main():
    s = Session.start()
    try:
        small = os.path.join(s.cwd, "A_ZOOM.BMP")
        big = os.path.join(s.cwd, "B_WIDE.BMP")
        write_bmp(small, 160, 120)
        write_bmp(big, 2400, 1800)
        # No question before each deep-colour picture: Display Warnings off, as the Options
        # menu leaves it.
        config = os.path.join(s.home, ".config", "kavelund")
        os.makedirs(config)
        with open(os.path.join(config, "win.ini"), "w") as f:
            f.write("[Kavelund]\nDisplay Warnings=No\n")
        s.run_program(small)
        main = s.wait_window(r"^Kavelund \(A_ZOOM\.BMP")
        origin = picture_origin(s, main)
        expect_zoomed(s, origin, 1, 1, "at its own size")

        s.key("ctrl+plus", window=main)
        wait_title(s, main, r"\) 150%$", "Ctrl++")
        expect_zoomed(s, origin, 3, 2, "150 %")
        s.key("ctrl+equal", window=main)
        wait_title(s, main, r"\) 200%$", "Ctrl+=")
        time.sleep(0.3)
        expect_zoomed(s, origin, 2, 1, "200 %")
        s.key("ctrl+minus", "ctrl+minus", "ctrl+minus", window=main)
        wait_title(s, main, r"\) 67%$", "Ctrl+- three times")
        expect_zoomed(s, origin, 2, 3, "67 %")
        s.key("ctrl+0", window=main)
        wait_title(s, main, r"^Kavelund \(A_ZOOM\.BMP 160x120x>256 BMP\)$", "Ctrl+0")
        expect_zoomed(s, origin, 1, 1, "back at 100 %")

        # Fit to Window, then the next picture of the folder: too large, so it shrinks into
        # the window; and back to the small one, which fits at its own size.
        s.key("ctrl+shift+f", window=main)
        s.key("ctrl+Next", window=main)  # Ctrl+Page Down: the next picture
        fitted = wait_title(s, main, r"^Kavelund \(B_WIDE\.BMP 2400x1800x>256 BMP\) \d+%$", "fitted")
        percent = int(fitted.rsplit(" ", 1)[1].rstrip("%"))
        x, y, w, h = s.frame(main)
        assert x + w <= 1280 and y + h <= 1024, "the fitted window runs off the screen"
        assert 20 <= percent < 100, fitted
        time.sleep(0.5)
        s.shot("window-zoom-fit.png")
        s.key("ctrl+Prior", window=main)
        wait_title(s, main, r"^Kavelund \(A_ZOOM\.BMP 160x120x>256 BMP\)$", "small picture while fitting")

        # A rubber band at 200 %: from the middle of view pixel (21, 31) to that of (61, 81),
        # which show picture pixels (10, 15) and (30, 40); Edit > Crop keeps those.
        origin = picture_origin(s, main)  # the window may have moved to fit the large one
        s.key("ctrl+equal", "ctrl+equal", window=main)
        wait_title(s, main, r"\) 200%$", "200 % again")
        ox, oy = origin
        s.xdotool("mousemove", "--sync", str(ox + 21), str(oy + 31))
        s.xdotool("mousedown", "1")
        for step in range(1, 5):
            s.xdotool("mousemove", "--sync", str(ox + 21 + 10 * step), str(oy + 31 + 12 * step + (2 if step == 4 else 0)))
            time.sleep(0.05)
        s.xdotool("mouseup", "1")
        time.sleep(0.4)
        s.shot("window-zoom-200.png")
        s.key("alt+e", "o", window=main)  # Edit > Crop
        wait_title(s, main, r"^Kavelund \(A_ZOOM\.BMP 21x26x>256 BMP\) 200%$", "crop of the selection")
        time.sleep(0.3)
        img = s.screen()
        for vx, vy, px, py in ((0, 0, 10, 15), (41, 51, 30, 40), (20, 27, 20, 28)):
            got = img.pixel(ox + vx, oy + vy)
            assert got == (px, py, BLUE_MARK), "cropped view pixel %d,%d shows %s" % (vx, vy, got)
    finally:
        s.stop()
    print("ok")


if __name__ == "__main__":
    main()
