#!/usr/bin/python3
"""Takes the store screenshots of the real game: plays it on a private X server.

Usage: data/screenshots/take-screenshots.py [build/geminogame]

Writes game.png (four pairs found, a fifth card open), setup.png (the setup dialog over
the board) and result.png (a finished board with the result dialog) beside this script.
Needs Xvfb, xdotool, imagemagick and Debian's python3-pil and python3-numpy.
"""
import io
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
EXE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "../../build/geminogame"))
BACK_TOLERANCE = 6  # mean channel difference below which two card faces count as equal
STEP = 0.25         # pause after each press or release, so the window has repainted


def run(*args, **kw):
    return subprocess.run([str(a) for a in args], check=True, **kw)


class Game:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        self.home = tempfile.TemporaryDirectory()
        self.env.update(HOME=self.home.name, XDG_CONFIG_HOME=os.path.join(self.home.name, "config"))
        self.proc = subprocess.Popen([EXE], env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.win = self.xd("search", "--sync", "--onlyvisible", "--name", "^Gemino Game$").split()[0]
        geo = self.xd("getwindowgeometry", "--shell", self.win)
        g = dict(line.split("=") for line in geo.split())
        self.crop = f"{g['WIDTH']}x{g['HEIGHT']}+{g['X']}+{g['Y']}"
        self.faces = {}
        self.found = set()

    def xd(self, *args):
        return run("xdotool", *args, env=self.env, capture_output=True, text=True, timeout=30).stdout

    def grab(self):
        """The main window's area of the screen, dialogs over it included."""
        png = run("import", "-window", "root", "-crop", self.crop, "+repage", "png:-",
                  env=self.env, capture_output=True).stdout
        return np.asarray(Image.open(io.BytesIO(png)).convert("RGB")).astype(int)

    def save(self, name):
        Image.fromarray(self.grab().astype(np.uint8)).save(os.path.join(HERE, name), optimize=True)

    def click_at(self, x, y):
        self.xd("mousemove", "--window", self.win, x, y, "click", 1)
        time.sleep(STEP * 2)

    @staticmethod
    def card_centre(i):
        r, c = divmod(i, 5)
        return 102 + 202 * c, 152 + 202 * r

    def card_pixels(self, i):
        r, c = divmod(i, 5)
        return self.grab()[52 + 202 * r: 252 + 202 * r, 2 + 202 * c: 202 + 202 * c].copy()

    def turn(self, i):
        """Presses card i, remembers its face while the button is down, releases."""
        x, y = self.card_centre(i)
        self.xd("mousemove", "--window", self.win, x, y, "mousedown", 1)
        time.sleep(STEP)
        self.faces[i] = self.card_pixels(i)
        self.xd("mouseup", 1)
        time.sleep(STEP)

    def same(self, a, b):
        return np.abs(self.faces[a] - self.faces[b]).mean() < BACK_TOLERANCE

    def known_pair(self, among=None):
        keys = [k for k in sorted(self.faces) if k not in self.found]
        for a in keys:
            for b in keys:
                if a < b and self.same(a, b) and (among is None or among in (a, b)):
                    return a, b
        return None

    def play_until(self, pairs):
        """Plays from a fresh deal like a player with a perfect memory."""
        self.click_at(25, 25)  # "Neu"
        self.faces.clear()
        self.found.clear()
        while len(self.found) < 2 * pairs:
            pair = self.known_pair()
            if pair is None:
                unseen = [i for i in range(20) if i not in self.faces]
                self.turn(unseen[0])
                pair = self.known_pair(among=unseen[0])
                second = (set(pair) - {unseen[0]}).pop() if pair else unseen[1]
                self.turn(second)
                pair = (unseen[0], second)
            else:
                for i in pair:
                    self.turn(i)
            if self.same(*pair):
                self.found |= set(pair)

    def quit(self):
        self.proc.kill()
        self.proc.wait()
        self.home.cleanup()


def main():
    with tempfile.TemporaryFile() as fd_file:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd_file.fileno()), "-screen", "0",
                                 "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"],
                                pass_fds=[fd_file.fileno()], stderr=subprocess.DEVNULL)
        for _ in range(100):
            fd_file.seek(0)
            number = fd_file.read().strip()
            if number:
                break
            time.sleep(0.1)
    try:
        game = Game(":" + number.decode())
        try:
            game.play_until(4)
            unseen = [i for i in range(20) if i not in game.faces] or \
                     [i for i in range(20) if i not in game.found]
            game.turn(unseen[0])
            time.sleep(1)
            game.save("game.png")
            game.click_at(76, 25)  # "Setup"
            game.save("setup.png")
            game.xd("key", "Escape")
            time.sleep(STEP)
            game.play_until(10)
            time.sleep(1.5)  # the next clock tick ends the game and opens the result dialog
            game.xd("type", "--delay", "80", "Anna")
            time.sleep(STEP)
            game.save("result.png")
        finally:
            game.quit()
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
