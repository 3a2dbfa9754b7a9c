"""Single Step Play: with the option on, Play image shows the first frames and stops; each
click on the picture and each key then advances exactly one frame."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from xsession import Session  # noqa: E402

RED, LIME, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)


def colour(s, window):
    x, y, w, h = s.geometry(window)
    # The window's inside starts with the menu bar; the picture fills the bottom-left area.
    return s.screen().pixel(x + 30, y + h - 30)


def wait_colour(s, window, want, what):
    got = None
    for _ in range(20):
        got = colour(s, window)
        if all(abs(a - b) <= 8 for a, b in zip(got, want)):
            return
        time.sleep(0.1)
    raise AssertionError("%s: the picture shows %s, not %s" % (what, got, want))


def main():
    s = Session.start()
    try:
        gif = os.path.join(s.cwd, "STEPS.GIF")
        subprocess.run(["convert", "-delay", "0", "-size", "120x90", "xc:red", "xc:lime", "xc:blue",
                        "xc:yellow", gif], check=True)
        s.run_program(gif)
        main = s.wait_window(r"^Kavelund \(STEPS\.GIF")
        wait_colour(s, main, YELLOW, "played through after loading")
        s.key("alt+v", "i", window=main)        # View > Single Step Play
        s.key("ctrl+p", window=main)             # Play image: frame 0, then frame 1 drawn
        wait_colour(s, main, LIME, "single step after Play image")
        time.sleep(0.5)
        wait_colour(s, main, LIME, "no timer advances a single-stepped play")
        x, y, w, h = s.geometry(main)
        s.click(x + 30, y + h - 30)
        wait_colour(s, main, BLUE, "a click advances one frame")
        s.shot("window-single-step.png")
        s.key("space", window=main)
        wait_colour(s, main, YELLOW, "a key advances one frame")
    finally:
        s.stop()
    print("ok")


if __name__ == "__main__":
    main()
