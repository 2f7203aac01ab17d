#!/usr/bin/python3
"""What a blind player hears: the game played by keyboard with Orca reading it aloud.

Starts, all inside one temporary directory: an X server (Xvfb), a D-Bus session bus and the
accessibility bus, a speech-dispatcher whose only voice writes every text it is given into a
file, Orca with its default settings, and the game. Then plays a whole game by keys, as a blind
player would (the test learns the pictures from what Orca says), opens every dialog, and checks
what was said, and that it was said once. On a failure it prints the transcript.

Usage: tst_orca.py path/to/geminogame     Exit 0 passed, 1 failed, 77 skipped.
Set GEMINO_ORCA_KEEP=1 to keep the directory, with Orca's debug log (orca-debug.txt) and the
logs of every process; GEMINO_ORCA_VERBOSE=1 to print the transcript when the test passes too.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
# For one expected text. An idle machine answers in 0.2 s; on a busy one Orca can stall for
# D-Bus's 25 s when it asks about a dialog that has just been freed (Qt 6.4 leaves that question
# unanswered), and carries on after it.
TIMEOUT = 60.0
SILENCE = 1.0    # no new speech for this long: everything a step causes has been said

TOOLS = ["Xvfb", "xdotool", "dbus-daemon", "orca", "speech-dispatcher"]
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
GENERIC_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIPPED)


class Failure(Exception):
    pass


class Session:
    """The private desktop: X server, buses, speech, Orca and the game, and what was said."""

    def __init__(self, game):
        self.game = game
        self.dir = tempfile.mkdtemp(prefix="gemino-orca-")
        self.spoken = os.path.join(self.dir, "spoken.txt")
        self.procs = []
        self.log = []    # (step, text said during it)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.dir + "/home",
            "XDG_CONFIG_HOME": self.dir + "/config",
            "XDG_DATA_HOME": self.dir + "/data",
            "XDG_CACHE_HOME": self.dir + "/cache",
            "XDG_RUNTIME_DIR": self.dir + "/run",
            "TMPDIR": self.dir,
            # Orca in German, as a German player runs it; its words come from its own catalogue.
            "LANG": "C.UTF-8",
            "LANGUAGE": "de",
            "GSETTINGS_BACKEND": "memory",
        }
        for sub in ("home", "config", "data", "cache", "run", "speechd/modules"):
            os.makedirs(os.path.join(self.dir, sub), mode=0o700, exist_ok=True)

    # -- starting and stopping ------------------------------------------------------------

    def start(self, records):
        self._write_statistics(records)
        self._start_x()
        self._start_bus()
        self._start_speech()
        self._start_orca()
        self._start_game()
        self.log.append(("start", " ".join(self.text().split())))

    def _spawn(self, name, argv, env=None, **kw):
        out = open(os.path.join(self.dir, name + ".log"), "wb")
        proc = subprocess.Popen(argv, env=env or self.env, stdout=kw.pop("stdout", out), stderr=out,
                                stdin=subprocess.DEVNULL, start_new_session=True, **kw)
        self.procs.append((name, proc))
        return proc

    def _start_x(self):
        read, write = os.pipe()
        # A held key repeats after 3 s, not after 0.66 s: Qt passes every key through Orca
        # before the game sees it, and behind Orca's echo of the repeats a repeat's release and
        # press reached the game up to 2.2 s apart (measured), which the game takes for a key
        # let go and pressed again.
        # -noreset: no reset when the last client leaves, which turns away one that connects then.
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", "1366x768x24",
                             "-nolisten", "tcp", "-auth", "/dev/null", "-ardelay", "3000"],
                    pass_fds=(write,))
        os.close(write)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _start_bus(self):
        config = os.path.join(self.dir, "session.conf")
        with open(config, "w") as f:
            f.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""" % (self.dir + "/run"))
        proc = self._spawn("dbus", ["dbus-daemon", "--config-file=" + config, "--nofork",
                                    "--print-address=1"], stdout=subprocess.PIPE)
        address = proc.stdout.readline().decode().strip()
        if not address:
            raise Failure("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # The accessibility bus and its registry, which the launcher starts on that bus.
        self._spawn("atspi", [BUS_LAUNCHER, "--launch-immediately"])
        self._wait(lambda: self._bus_has("org.a11y.Bus"), "the accessibility bus")

    def _bus_has(self, name):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                              "string:" + name], env=self.env, capture_output=True)
        return b"boolean true" in out.stdout

    def _start_speech(self):
        conf = os.path.join(self.dir, "speechd")
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write('AddModule "generic" "sd_generic" "generic.conf"\n'
                    'DefaultModule generic\nDefaultLanguage "de"\n'
                    'AudioOutputMethod "alsa"\nLogLevel 3\n')
        with open(os.path.join(conf, "modules", "generic.conf"), "w") as f:
            # One line per text; $DATA comes quoted, as the module's other commands have it.
            f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \'$DATA\' >> %s"\n' % self.spoken)
            f.write('GenericLanguage "de" "de" "utf-8"\nAddVoice "de" "MALE1" "de"\n'
                    'DefaultVoice "de"\n')
        # Audio goes nowhere: ALSA's null device.
        with open(os.path.join(self.env["HOME"], ".asoundrc"), "w") as f:
            f.write('pcm.!default { type null }\nctl.!default { type hw card 0 }\n')
        socket = os.path.join(self.dir, "run", "speechd.sock")
        self._spawn("speechd", ["speech-dispatcher", "--run-single", "--config-dir", conf,
                                "--communication-method", "unix_socket", "--socket-path", socket,
                                "--timeout", "0", "--log-dir", self.dir])
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        self._wait(lambda: os.path.exists(socket), "speech-dispatcher")

    def _start_orca(self):
        debug = ["--debug-file=" + os.path.join(self.dir, "orca-debug.txt")] if os.environ.get("GEMINO_ORCA_KEEP") else []
        self._spawn("orca", ["orca", "--replace"] + debug)
        # Orca greets once it listens.
        self._wait(lambda: self.text().strip(), "Orca's greeting")
        self._silence()

    def _start_game(self):
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        # A sanitizer build of the game keeps the options it is run with.
        env.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
        self._spawn("game", [self.game], env=env)
        self.window = self.xdotool("search", "--sync", "--name", "^Gemino Game$").split()[0]
        # No window manager: the window is given the keyboard directly, at the start and when a
        # dialog has closed.
        self.xdotool("windowfocus", "--sync", self.window)
        # Ready once Orca has read the card that has the focus at the start.
        self._wait(lambda: "Karte 1, verdeckt" in self.text(), "the first card to be read")
        self._silence()

    def stop(self):
        for name, proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for name, proc in reversed(self.procs):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        # The accessibility bus daemon runs in the launcher's group; speech-dispatcher's module
        # in speech-dispatcher's. Both groups are gone with their leaders' signals above.
        if os.environ.get("GEMINO_ORCA_KEEP"):
            print("kept: " + self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    def _write_statistics(self, records):
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "Gemino Game")
        os.makedirs(folder)
        with open(os.path.join(folder, "statistic.dat"), "wb") as f:
            for fields in records:
                for text, size in zip(fields, (20, 10, 6, 10)):
                    raw = text.encode()[:size]
                    f.write(struct.pack("B", len(raw)) + raw.ljust(size, b"\0"))

    # -- speech -------------------------------------------------------------------------------

    def text(self):
        try:
            with open(self.spoken, "rb") as f:
                raw = f.read()
        except FileNotFoundError:
            return ""
        # The module hands a text to the command in its language's character set, which is
        # Latin-1 where speech-dispatcher does not know the language Orca asked for.
        lines = []
        for line in raw.split(b"\n"):
            try:
                lines.append(line.decode("utf-8"))
            except UnicodeDecodeError:
                lines.append(line.decode("latin-1"))
        return "\n".join(lines)

    def _wait(self, ready, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = ready()
            if value:
                return value
            time.sleep(0.05)
        raise Failure("waited %.0f s for %s" % (timeout, what))

    def _silence(self):
        last, since = None, time.monotonic()
        deadline = since + TIMEOUT
        while time.monotonic() < deadline:
            size = os.path.getsize(self.spoken) if os.path.exists(self.spoken) else 0
            if size != last:
                last, since = size, time.monotonic()
            elif time.monotonic() - since >= SILENCE:
                return
            time.sleep(0.05)

    # -- the player -----------------------------------------------------------------------------

    def xdotool(self, *args):
        out = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, timeout=TIMEOUT)
        if out.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(args), out.stderr.decode().strip()))
        return out.stdout.decode()

    def step(self, name, keys, expect, quiet=False, since=None):
        """Presses `keys` (xdotool key names; "down:space"/"up:space" hold and let go), waits until
        every pattern of `expect` has been said since, and unless `quiet`, for silence. Returns
        what was said."""
        start = len(self.text()) if since is None else since
        began = time.monotonic()
        for key in keys:
            if key == "focus:main":
                self.xdotool("windowfocus", "--sync", self.window)
            elif key.startswith("down:"):
                self.xdotool("keydown", key[5:])
            elif key.startswith("up:"):
                self.xdotool("keyup", key[3:])
            else:
                self.xdotool("key", "--delay", "30", key)
        said = lambda: " ".join(self.text()[start:].split())
        try:
            self._wait(lambda: all(re.search(p, said()) for p in expect), " and ".join(expect))
        finally:
            if not quiet:
                self._silence()
            self.log.append(("%s (%.1f s)" % (name, time.monotonic() - began), said()))
        return said()


def once(said, pattern, step):
    count = len(re.findall(pattern, said))
    if count != 1:
        raise Failure("%s: %r said %d times, once expected" % (step, pattern, count))


class Player:
    """Plays by keys and ears only: the focus moves by arrows, Space turns, and the pictures are
    known from what Orca says."""

    def __init__(self, session):
        self.s = session
        self.at = 1
        self.seen = {}    # card -> picture
        self.turns = {}   # card -> how often turned
        self.found = set()

    def move(self, to, quiet=True):
        row, col = (self.at - 1) // 5, (self.at - 1) % 5
        keys = (["Down"] * ((to - 1) // 5 - row) + ["Up"] * (row - (to - 1) // 5)
                + ["Right"] * ((to - 1) % 5 - col) + ["Left"] * (col - (to - 1) % 5))
        if keys:
            said = self.s.step("move to %d" % to, keys, [r"Karte %d, " % to], quiet)
            self.at = to
            return said
        return ""

    def turn(self, card, hold=0.0, quiet=True):
        """Turns `card` and returns its picture. Held, the key stays down until the picture has
        been said and at least `hold` seconds; then it is let go. Returns the picture and what
        was said on the key's release."""
        self.move(card)
        self.turns[card] = self.turns.get(card, 0) + 1
        opened = r"Karte %d, offen: ([^.]+?) Druckknopf" % card
        if not hold:
            said = self.s.step("Space on %d" % card, ["space"], [opened], quiet=True)
            self.seen[card] = re.search(opened, said).group(1)
            return self.seen[card], ""
        # Orca echoes the key's repeats while it is down: there is no silence to wait for.
        down = time.monotonic()
        said = self.s.step("hold Space on %d" % card, ["down:space"], [opened], quiet=True)
        self.seen[card] = re.search(opened, said).group(1)
        time.sleep(max(0.0, hold - (time.monotonic() - down)))
        outcome = r"Karte %d, (verdeckt|gefunden)" % card
        if len(self.found) == 18:
            # The last pair: the result dialog follows at once, and Orca drops the card's focus
            # for the dialog's when it comes before Orca got to the card.
            outcome += "|Statistik Dialog"
        released = self.s.step("let go Space on %d" % card, ["up:space"], [outcome], quiet)
        return self.seen[card], released

    def pair(self, a, b, hold=0.1, listen=False):
        """Turns a, then b with its key held. Listening, waits for silence and checks that each
        picture and the outcome were said once; else that is checked for the whole game at its
        end (the pictures) or not at all (the outcome)."""
        start = len(self.s.text())
        pic_a, _ = self.turn(a)
        pic_b, released = self.turn(b, hold, quiet=not listen)
        if pic_a == pic_b:
            self.found |= {a, b}
        if not listen:
            return pic_a == pic_b
        said = " ".join(self.s.text()[start:].split())
        name = "pair %d %d" % (a, b)
        once(said, r"Karte %d, offen: " % a, name)
        once(said, r"Karte %d, offen: " % b, name)
        if pic_a == pic_b:
            once(released, r"Karte %d, gefunden: %s" % (b, re.escape(pic_b)), name)
        else:
            once(released, r"Karte %d, verdeckt" % b, name)
        return pic_a == pic_b

    def play_all(self):
        """A whole game: cards turned two by two from the first on, then the pairs matched."""
        start = len(self.s.text())
        listened_found = False
        for a in range(1, 21, 2):
            if a not in self.found:
                # The first second card held a second, as a listening player does.
                if self.pair(a, a + 1, hold=1.0 if a == 1 else 0.1, listen=a == 1):
                    listened_found = self.pair_listened = True
        while len(self.found) < 20:
            left = [c for c in sorted(self.seen) if c not in self.found]
            a = left[0]
            b = next(c for c in left[1:] if self.seen[c] == self.seen[a])
            self.pair(a, b, listen=not listened_found and len(self.found) < 18)
            listened_found = True
        # Every turn said its picture once: no card is open but the turned one.
        said = " ".join(self.s.text()[start:].split())
        for card, count in self.turns.items():
            heard = len(re.findall(r"Karte %d, offen: " % card, said))
            if heard != count:
                raise Failure("card %d turned %d times, its picture said %d times" % (card, count, heard))

def run(session):
    s = session
    s.start(records=[("Berta", "01.02.2025", "02:10", "Fotos"), ("Carl", "03.04.2025", "01:05", "Formen")])
    # At the start: the window, and the card that has the focus.
    said = s.log[-1][1]
    once(said, r"Gemino Game\.", "start")
    once(said, r"Karte 1, verdeckt Druckknopf", "start")

    # The board: every move names the card under the focus, once.
    said = s.step("Right", ["Right"], [r"Karte 2, verdeckt"])
    once(said, r"Karte 2, verdeckt", "Right")
    said = s.step("Down", ["Down"], [r"Karte 7, verdeckt"])
    once(said, r"Karte 7, verdeckt", "Down")
    said = s.step("Left", ["Left"], [r"Karte 6, verdeckt"])
    once(said, r"Karte 6, verdeckt", "Left")
    player = Player(s)
    player.at = 6

    # Tab leaves the board for the tool bar: each button with its key.
    for keys, button, shortcut in [(["Tab"], "Neu", "Strg\\+N"), (["Tab"], "Setup", "Strg\\+,"),
                                   (["Tab"], "Statistik", "Strg\\+H")]:
        said = s.step("Tab to " + button, keys, [button + r" Druckknopf\. .*\(" + shortcut + r"\)"])
        once(said, button + r" Druckknopf", "Tab to " + button)
    said = s.step("back to the board", ["shift+Tab", "shift+Tab", "shift+Tab"], [r"Karte 6, verdeckt"])

    # The setup dialog: its title, the focused box with the chosen set, each control's value.
    said = s.step("setup", ["ctrl+comma"], [r"Einstellungen", r"Motive:", r"Fotos"])
    once(said, r"Einstellungen", "setup")
    once(said, r"Motive:", "setup")
    once(said, r"Fotos", "setup")
    said = s.step("next set", ["Down"], [r"Cartoons"])
    once(said, r"Cartoons", "next set")
    said = s.step("to the backs", ["Tab"], [r"Deckblatt: Standard\. ausgewählt Radioknopf"])
    once(said, r"Standard", "to the backs")
    said = s.step("to the sound", ["Tab"], [r"Sound abspielen Kontrollkästchen (ausgewählt|nicht ausgewählt)"])
    once(said, r"Sound abspielen", "to the sound")
    s.step("close setup", ["Escape", "focus:main"], [r"Karte 6, verdeckt"])

    # The results list: its rows as the focus moves.
    said = s.step("results", ["ctrl+h"], [r"Statistik Dialog", r"Ergebnisliste"])
    once(said, r"Ergebnisliste", "results")
    said = s.step("next row", ["Down"], [r"Carl\. 03\.04\.2025\. 01:05\. Formen"])
    once(said, r"Carl", "next row")
    said = s.step("row before", ["Up"], [r"Berta\. 01\.02\.2025\. 02:10\. Fotos"])
    once(said, r"Berta", "row before")
    s.step("close results", ["Escape", "focus:main"], [r"Karte 6, verdeckt"])

    # The info dialog: its title and its focused control, once.
    said = s.step("info", ["ctrl+i"], [r"Info Dialog", r"OK Druckknopf"])
    once(said, r"Info Dialog", "info")
    once(said, r"OK Druckknopf", "info")
    s.step("close info", ["Escape", "focus:main"], [r"Karte 6, verdeckt"])
    # The help: its text has a name.
    said = s.step("help", ["F1"], [r"Anleitung Dialog", r"OK Druckknopf"])
    once(said, r"OK Druckknopf", "help")
    said = s.step("help text", ["shift+Tab"], [r"Anleitungstext"])
    once(said, r"Anleitungstext", "help text")
    s.step("close help", ["Escape", "focus:main"], [r"Karte 6, verdeckt"])

    # A whole game, by ear; then the result dialog with the time and the name field.
    mark = len(s.text())
    player.play_all()
    said = s.step("result", [], [r"Statistik Dialog Deine Zeit: \d\d:\d\d\.", r"Name: Text"], since=mark)
    once(said, r"Deine Zeit: ", "result")
    once(said, r"Name: Text", "result")
    s.step("name", ["A", "n", "n", "a"], [r"a"])
    s.step("save", ["Return", "focus:main"], [r"Karte \d+, gefunden"])
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "Gemino Game", "statistic.dat"), "rb") as f:
        if f.read()[100:105] != b"\x04Anna":
            raise Failure("the name typed into the result dialog was not saved")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [t for t in TOOLS if not shutil.which(t)]
    missing += [p for p in (BUS_LAUNCHER, GENERIC_MODULE) if not os.path.exists(p)]
    if missing:
        skip("Orca and its speech are not installed here (missing: %s); tools/setup-deps.sh installs them"
             % ", ".join(missing))
    session = Session(os.path.abspath(sys.argv[1]))
    started = time.monotonic()
    try:
        run(session)
    except Failure as failure:
        print("FAIL: %s" % failure)
        print("What Orca said, step by step:")
        for name, said in session.log or [("so far", " ".join(session.text().split()))]:
            print("  %s: %s" % (name, said))
        for name in ("game", "orca", "speechd"):
            path = os.path.join(session.dir, name + ".log")
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    print("%s.log, last lines:\n%s" % (name, "".join(f.readlines()[-5:])))
        return 1
    finally:
        session.stop()
    print("PASS: Orca said everything once, in %.0f s" % (time.monotonic() - started))
    if os.environ.get("GEMINO_ORCA_VERBOSE"):
        for name, said in session.log:
            print("  %s: %s" % (name, said))
    return 0


if __name__ == "__main__":
    sys.exit(main())
