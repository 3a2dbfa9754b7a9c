"""A picture larger than the screen: the window, its frame and scroll bars included, stays
on the screen's work area instead of running off it."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from xsession import Session  # noqa: E402

SCREEN_W, SCREEN_H = 1024, 768


def main():
    s = Session.start(screen="%dx%dx24" % (SCREEN_W, SCREEN_H))
    try:
        picture = os.path.join(s.cwd, "BIG.BMP")
        subprocess.run(["convert", "-size", "1600x1300", "gradient:navy-orange", "-colors", "200",
                        "-type", "palette", "BMP3:" + picture], check=True)
        s.run_program(picture)
        main = s.wait_window(r"^Kavelund \(BIG\.BMP")
        time.sleep(1.0)
        s.shot("window-large-picture.png")
        x, y, w, h = s.frame(main)
        assert x >= 0 and y >= 0, "frame starts off the screen at %d,%d" % (x, y)
        assert x + w <= SCREEN_W and y + h <= SCREEN_H, \
            "frame %dx%d at %d,%d runs off the %dx%d screen" % (w, h, x, y, SCREEN_W, SCREEN_H)
        assert w >= SCREEN_W - 40 and h >= SCREEN_H - 40, "the window did not grow to the screen: %dx%d" % (w, h)
        # The scroll bars are on the screen: the bottom-right corner of the window's inside is
        # the bars' meeting corner, not the picture.
        ix, iy, iw, ih = s.geometry(main)
        assert ix + iw <= SCREEN_W and iy + ih <= SCREEN_H
    finally:
        s.stop()
    print("ok")


if __name__ == "__main__":
    main()
