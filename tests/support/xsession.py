"""Runs the built program as a user meets it: on its own virtual X display with a window
manager, started without any environment variable of its own and from a folder that is
neither the build nor the source folder. Tests drive it with xdotool and read the screen
by pixels.

A test module calls `Session.start()`; when Xvfb, openbox or xdotool is missing the test
exits with SKIP (77) and says so (scripts/install-deps.sh installs them, so CI runs it).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "import")


def program_path():
    path = os.environ.get("KAVELUND_PROGRAM", "")
    if not path or not os.access(path, os.X_OK):
        sys.exit("KAVELUND_PROGRAM does not name the built program: %r" % path)
    return path


class Image:
    """An RGB picture read from a binary PPM (P6)."""

    def __init__(self, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit P6 picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.rgb = data[pos + 1:pos + 1 + self.width * self.height * 3]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    @staticmethod
    def from_file(path):
        return Image(subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                                    capture_output=True).stdout)


class Session:
    def __init__(self):
        self.procs = []
        self.home = tempfile.mkdtemp(prefix="kavelund-x-")
        self.cwd = os.path.join(self.home, "elsewhere")
        os.makedirs(self.cwd)
        self.display = None
        self.app = None

    @staticmethod
    def start(screen="1280x1024x24"):
        missing = [t for t in TOOLS if not shutil.which(t)]
        if missing:
            print("SKIP: not installed: %s (scripts/install-deps.sh installs them)" % " ".join(missing))
            sys.exit(SKIP)
        s = Session()
        s._start_x(screen)
        return s

    def _start_x(self, screen):
        # -displayfd: the server picks a free display number and writes it to the pipe.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                                 "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            sys.exit("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.procs.append(subprocess.Popen(["openbox"], env=self.env(),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("KAVELUND_") and not k.startswith("QT_")}
        env.update(DISPLAY=self.display, HOME=self.home,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_RUNTIME_DIR=self.home)
        return env

    def run_program(self, *args, program=None):
        """Starts the program (from the folder self.cwd) and waits for its main window."""
        self.app = subprocess.Popen([program or program_path(), *args], cwd=self.cwd, env=self.env(),
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.procs.append(self.app)
        return self.wait_window("^Kavelund")

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []
        shutil.rmtree(self.home, ignore_errors=True)

    # --- looking at and driving the screen -------------------------------------------------
    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                              text=True).stdout.strip()

    def windows(self, name):
        """Visible windows whose title matches the regular expression."""
        out = self.xdotool("search", "--onlyvisible", "--name", name)
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, name, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            found = self.windows(name)
            if found:
                time.sleep(0.3)  # let it paint
                return found[0]
            if self.app is not None and self.app.poll() is not None:
                raise AssertionError("the program ended: %s" % self.app.stdout.read().decode())
            time.sleep(0.1)
        raise AssertionError("no window %r appeared" % name)

    def wait_gone(self, name, timeout=5.0):
        end = time.time() + timeout
        while time.time() < end:
            if not self.windows(name):
                return True
            time.sleep(0.1)
        return False

    def key(self, *keys, window=None):
        if window:
            self.xdotool("windowactivate", "--sync", str(window))
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.15)
        time.sleep(0.3)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)
        time.sleep(0.3)

    def click(self, x, y, button=1, double=False):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", *(["--repeat", "2", "--delay", "80"] if double else []), str(button))
        time.sleep(0.4)

    def geometry(self, window):
        """(x, y, width, height) of a window's inside on the screen."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(), capture_output=True,
                             text=True).stdout
        v = {}
        for line in out.splitlines():
            if ":" in line:
                k, _, val = line.strip().partition(":")
                v[k.strip()] = val.strip()
        return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]),
                int(v["Width"]), int(v["Height"]))

    def frame(self, window):
        """(x, y, width, height) of a window with the window manager's frame around it."""
        while True:
            out = subprocess.run(["xwininfo", "-tree", "-id", str(window)], env=self.env(),
                                 capture_output=True, text=True).stdout
            root = parent = None
            for line in out.splitlines():
                line = line.strip()
                if line.startswith("Root window id:"):
                    root = int(line.split()[3], 16)
                elif line.startswith("Parent window id:"):
                    parent = int(line.split()[3], 16)
            if parent is None or parent == root:
                return self.geometry(window)
            window = parent

    def screen(self):
        return Image(subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                                    check=True, capture_output=True).stdout)

    def shot(self, name):
        """Keeps a screenshot when KAVELUND_SHOTS names a folder (for issue notes)."""
        folder = os.environ.get("KAVELUND_SHOTS")
        if folder:
            subprocess.run(["import", "-window", "root", os.path.join(folder, name)],
                           env=self.env(), check=False)
