"""Editing with the desktop's clipboard as a user does it, in the built program on its own
X display: drag a selection, copy it, and another program (xclip) gets those pixels as PNG;
crop to a selection; put a PNG on the clipboard with xclip, paste it with Shift+Insert and a
click, and the picture shows it there."""
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from xsession import SKIP, Image, Session  # noqa: E402

W, H = 200, 150


def entry(i):
    return (i, 255 - i, (i * 7) & 255)


def colour(x, y):
    return entry((x + 3 * y) & 255)


def write_bmp(path):
    """An 8-bit BMP of the test pattern (a 256-colour picture opens without questions)."""
    stride = (W + 3) // 4 * 4
    rows = b"".join(bytes((x + 3 * y) & 255 for x in range(W)) + b"\0" * (stride - W)
                    for y in range(H - 1, -1, -1))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in (entry(i) for i in range(256)))
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(rows), 0, 0, 256, 0)
    offset = 14 + 40 + len(table)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + header + table + rows)


def close(a, b):
    return max(abs(p - q) for p, q in zip(a, b)) <= 2


def picture_origin(s, window):
    """Screen position of the picture's top-left pixel (below the menu bar)."""
    x, y, w, h = s.geometry(window)
    screen = s.screen()
    for dy in range(0, 80):
        if all(close(screen.pixel(x + px, y + dy + py), colour(px, py)) for px, py in ((0, 0), (9, 0), (3, 5))):
            return x, y + dy
    raise AssertionError("the picture is not on the screen")


def drag(s, x0, y0, x1, y1, button=1):
    s.xdotool("mousemove", "--sync", str(x0), str(y0))
    s.xdotool("mousedown", str(button))
    for t in (0.3, 0.7, 1.0):
        s.xdotool("mousemove", "--sync", str(int(x0 + (x1 - x0) * t)), str(int(y0 + (y1 - y0) * t)))
        time.sleep(0.05)
    s.xdotool("mouseup", str(button))
    time.sleep(0.4)


def xclip(s, *args, stdin=None):
    return subprocess.run(["xclip", "-selection", "clipboard", *args], env=s.env(), input=stdin,
                          capture_output=True, timeout=20)


def png_to_image(data):
    ppm = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=data, capture_output=True,
                         check=True).stdout
    return Image(ppm)


def main():
    if not shutil.which("xclip") or not shutil.which("convert"):
        print("SKIP: xclip or ImageMagick is not installed (scripts/install-deps.sh installs them)")
        sys.exit(SKIP)
    s = Session.start()
    try:
        path = os.path.join(s.home, "PATTERN.BMP")
        write_bmp(path)
        main_window = s.run_program(path)
        ox, oy = picture_origin(s, main_window)

        # Select (20, 30)-(69, 59) with the mouse and copy: xclip reads those pixels as PNG.
        drag(s, ox + 20, oy + 30, ox + 69, oy + 59)
        s.key("ctrl+Insert", window=main_window)
        got = xclip(s, "-t", "TARGETS", "-o").stdout.decode()
        assert "image/png" in got and "image/bmp" in got, got
        png = xclip(s, "-t", "image/png", "-o")
        assert png.returncode == 0, png.stderr
        copied = png_to_image(png.stdout)
        assert (copied.width, copied.height) == (50, 30), (copied.width, copied.height)
        for px, py in ((0, 0), (49, 29), (17, 11), (33, 2)):
            assert copied.pixel(px, py) == colour(20 + px, 30 + py), (px, py, copied.pixel(px, py))

        # Crop to a selection: the title tells the new size.
        drag(s, ox + 10, oy + 10, ox + 109, oy + 89)
        s.key("alt+e", "o", window=main_window)
        s.wait_window(r"^Kavelund \(PATTERN.BMP 100x80x")
        s.shot("edit-xvfb-cropped.png")

        # Another program's PNG: pasted where the button is released.
        red = subprocess.run(["convert", "-size", "12x8", "xc:#ff0010", "png:-"], capture_output=True,
                             check=True).stdout
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i"],
                                 env=s.env(), stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        owner.stdin.write(red)
        owner.stdin.close()
        s.procs.append(owner)
        time.sleep(0.5)
        s.key("shift+Insert", window=main_window)
        drag(s, ox + 5, oy + 5, ox + 40, oy + 30)
        time.sleep(0.5)
        screen = s.screen()
        s.shot("edit-xvfb-pasted.png")
        for px, py in ((40, 30), (51, 37)):
            assert close(screen.pixel(ox + px, oy + py), (255, 0, 16)), (px, py, screen.pixel(ox + px, oy + py))
        assert close(screen.pixel(ox + 52, oy + 30), colour(10 + 52, 10 + 30)), "only the pasted area changed"
    finally:
        s.stop()
    print("ok")


if __name__ == "__main__":
    main()
