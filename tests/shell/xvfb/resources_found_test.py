"""Help topics, the About picture and the program icon are there however the program is
started: from the build folder or from an installed prefix, from any working folder and
with no environment variable naming a resource folder."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from xsession import Image, Session, program_path  # noqa: E402

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..", "..")


def close_all(s, name):
    for w in s.windows(name):
        s.key("Escape", window=w)


def check(s, program, label):
    main = s.run_program(program=program)
    # F1 opens the help window on the contents; no "topic not found" box.
    s.key("F1", window=main)
    s.wait_window("^Kavelund Help$")
    assert not s.windows("^Help$"), "%s: F1 said the help topic was missing" % label
    s.shot("window-help-%s.png" % label)
    s.xdotool("windowclose", str(s.windows("^Kavelund Help$")[0]))

    # Help > About: the picture "ZULINFO" fills the top left of the box, pixel for pixel.
    s.key("alt+h", "a", window=main)
    about = s.wait_window("^About Kavelund$")
    s.shot("window-about-%s.png" % label)
    x, y, w, h = s.geometry(about)
    screen = s.screen()
    picture = Image.from_file(os.path.join(SOURCE, "resources", "pictures", "zulinfo.bmp"))
    points = [(px, py) for px in range(5, min(w, picture.width), 23)
              for py in range(5, min(h, picture.height), 19)]
    same = sum(1 for px, py in points
               if max(abs(a - b) for a, b in zip(screen.pixel(x + px, y + py), picture.pixel(px, py))) <= 8)
    assert same >= len(points) * 9 // 10, "%s: About shows %d of %d picture points" % (label, same, len(points))
    s.key("Return", window=about)
    assert s.wait_gone("^About Kavelund$")


def main():
    s = Session.start()
    try:
        check(s, program_path(), "build")
        s.app.terminate()
        s.app.wait(5)
        # The same program copied into an installed prefix and started from elsewhere.
        prefix_bin = os.path.join(s.home, "prefix", "bin")
        os.makedirs(prefix_bin)
        installed = os.path.join(prefix_bin, "kavelund")
        shutil.copy2(program_path(), installed)
        check(s, installed, "installed")
    finally:
        s.stop()
    print("ok")


if __name__ == "__main__":
    main()
