"""The dialogs as a user meets them on a real display: Save As opens folded and "Format>>"
unfolds and folds it; Open stays folded; Options and Select Catalog open (screenshots kept
with KAVELUND_SHOTS)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from xsession import Session  # noqa: E402


def width(s, window):
    return s.geometry(window)[2]


def main():
    s = Session.start()
    try:
        picture = os.path.join(s.cwd, "SMALL.BMP")
        subprocess.run(["convert", "-size", "200x150", "xc:teal", "-type", "palette", "BMP3:" + picture],
                       check=True)
        s.run_program(picture)
        main = s.wait_window(r"^Kavelund \(SMALL\.BMP")

        s.key("shift+F12", window=main)  # Save
        save = s.wait_window("^Select File To Save Image Into$")
        folded = width(s, save)
        s.shot("window-save-folded.png")
        s.key("alt+f", window=save)  # Format>>
        unfolded = width(s, save)
        s.shot("window-save-unfolded.png")
        assert unfolded > folded * 1.3, "Format>> did not unfold: %d -> %d" % (folded, unfolded)
        s.key("alt+f", window=save)
        assert width(s, save) == folded, "Format>> did not fold again"
        s.key("Escape", window=save)
        assert s.wait_gone("^Select File To Save Image Into$")

        s.key("ctrl+F12", window=main)  # Open
        opened = s.wait_window("^Select an Image to Display$")
        assert width(s, opened) == folded, "Open is not folded: %d, folded %d" % (width(s, opened), folded)
        s.key("Escape", window=opened)
        assert s.wait_gone("^Select an Image to Display$")

        s.key("alt+o", "e", window=main)  # Options > Default Options
        options = s.wait_window("^Kavelund Options$")
        s.shot("window-options.png")
        s.key("Escape", window=options)
        assert s.wait_gone("^Kavelund Options$")

        s.key("alt+c", "s", window=main)  # Catalog > Select Catalog
        select = s.wait_window("^Select Catalog$")
        s.key("alt+n", window=select)     # Create New Catalog: every field enabled
        s.shot("window-select-catalog.png")
        s.key("Escape", window=select)
        assert s.wait_gone("^Select Catalog$")
    finally:
        s.stop()
    print("ok")


if __name__ == "__main__":
    main()
