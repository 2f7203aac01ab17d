#!/usr/bin/python3
"""What a blind player hears: the game played by keyboard with Orca reading it aloud.

Starts, all inside one temporary directory: an X server (Xvfb) with its default key repeat, a
D-Bus session bus and the accessibility bus, a speech-dispatcher whose only voice writes every
text it is given into a file and takes as long over it as a voice would (40 ms a character), Orca
with its default settings in a process namespace of its own, and the game. Then plays a whole
game by keys, as a blind player would (the test learns the pictures from what Orca says), opens
every dialog, and checks what was said, and that it was said once; what the game is about, it
checks was heard whole, with nothing cutting it short. On a failure it prints the transcript.

Orca refuses to start beside another Orca of the same user, and its --replace ends every other
one: the test runs its Orca where it sees no process but its own (a PID namespace, or where the
system gives none, a pgrep that finds only this run's processes), so a screen reader already
running, or a second run of this test, is left alone.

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
CHAR_TIME = 0.04 # how long the voice takes over a character
TAP = 0.15       # a short press, as a player taps a key

TOOLS = ["Xvfb", "xdotool", "dbus-daemon", "orca", "speech-dispatcher", "unshare", "pgrep"]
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
        # The server's default key repeat (660 ms, then 25 a second), as a player's desktop has it.
        # -noreset: no reset when the last client leaves, which turns away one that connects then.
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", "1366x768x24",
                             "-nolisten", "tcp", "-auth", "/dev/null"],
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
        # The voice: "B <text>" when it begins a text, "E" when it has spoken it whole. Orca cuts a
        # text short by stopping the module, which ends the command's process group, sleep and all.
        voice = os.path.join(self.dir, "voice.sh")
        with open(voice, "w") as f:
            f.write('printf \'B %%s\\n\' "$1" >> %s\n'
                    'sleep "$(printf %%s "$1" | wc -m | awk \'{ print $1 * %s }\')"\n'
                    'printf \'E\\n\' >> %s\n' % (self.spoken, CHAR_TIME, self.spoken))
        with open(os.path.join(conf, "modules", "generic.conf"), "w") as f:
            # $DATA comes quoted, as the module's other commands have it.
            f.write('GenericExecuteSynth "sh %s \'$DATA\'"\n' % voice)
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
        # Orca looks for other Orcas of its user by process name (pgrep -u UID -x orca) and will
        # not start beside one; --replace would end them. In a PID namespace of its own it sees
        # none, and no one else's sees it. It stays in unshare's process group, which stop()
        # ends. (unshare's --kill-child is left out: util-linux 2.38.1 then fails now and then
        # with "sigprocmask unblock failed" when its child ends.) Where the system gives no
        # namespace (a user without user namespaces), Orca finds a pgrep of the test's first on
        # its PATH, which names only the Orcas of this run.
        prefix = own_processes()
        env = self.env
        if not prefix:
            env = dict(self.env, PATH=self._own_pgrep() + ":" + self.env["PATH"], GEMINO_ORCA_RUN=self.dir)
        self._spawn("orca", prefix + ["orca"] + debug, env=env)
        # Orca greets once it listens.
        self._wait(lambda: self.text().strip(), "Orca's greeting")
        self._silence()

    def _own_pgrep(self):
        folder = os.path.join(self.dir, "bin")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "pgrep")
        with open(path, "w") as f:
            f.write('#!/bin/sh\n'
                    '# The processes pgrep finds, of this run only (their environment names it).\n'
                    'for pid in $(/usr/bin/pgrep "$@"); do\n'
                    '    tr "\\0" "\\n" < /proc/$pid/environ 2>/dev/null | grep -qxF "GEMINO_ORCA_RUN=%s" && echo $pid\n'
                    'done\n'
                    'exit 0\n' % self.dir)
        os.chmod(path, 0o755)
        return folder

    def _start_game(self):
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   QT_LOGGING_RULES="gemino.keys.debug=true")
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

    def said(self):
        """Every text the voice began, in order, and whether it spoke it whole."""
        try:
            with open(self.spoken, "rb") as f:
                raw = f.read()
        except FileNotFoundError:
            return []
        texts = []
        for line in raw.split(b"\n"):
            if line == b"E" and texts:
                texts[-1][1] = True
            elif line.startswith(b"B "):
                # The module hands a text to the command in its language's character set, which is
                # Latin-1 where speech-dispatcher does not know the language Orca asked for.
                try:
                    text = line[2:].decode("utf-8")
                except UnicodeDecodeError:
                    text = line[2:].decode("latin-1")
                texts.append([text, False])
        return texts

    def text(self):
        """What the voice began to say, text by text, one to a line."""
        return "".join(text + "\n" for text, _ in self.said())

    def heard(self, since=0):
        """The texts from `since` (a length of text()) on that were heard whole."""
        heard, at = [], 0
        for text, whole in self.said():
            if at >= since and whole:
                heard.append(" ".join(text.split()))
            at += len(text) + 1
        return heard

    def _wait(self, ready, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = ready()
            if value:
                return value
            time.sleep(0.05)
        raise Failure("waited %.0f s for %s" % (timeout, what))

    def _silence(self):
        """Waits until nothing new was said for a while and the voice has finished its text."""
        last, since = None, time.monotonic()
        deadline = since + TIMEOUT
        while time.monotonic() < deadline:
            size = os.path.getsize(self.spoken) if os.path.exists(self.spoken) else 0
            said = self.said()
            speaking = said and not said[-1][1]
            if size != last:
                last, since = size, time.monotonic()
            elif time.monotonic() - since >= SILENCE + (CHAR_TIME * len(said[-1][0]) if speaking else 0):
                return
            time.sleep(0.05)

    # -- the player -----------------------------------------------------------------------------

    def xdotool(self, *args):
        out = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, timeout=TIMEOUT)
        if out.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(args), out.stderr.decode().strip()))
        return out.stdout.decode()

    def step(self, name, keys, expect, quiet=False, since=None):
        """Presses `keys` (xdotool key names; "down:space"/"up:space" hold and let go, "sleep:0.15"
        waits between them), waits until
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
            elif key.startswith("sleep:"):
                time.sleep(float(key[6:]))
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

    def turn(self, card, press=0.0):
        """Turns `card`. Without `press`, the key is clicked and the picture is listened to whole;
        returns it. Else the key is held down `press` seconds and let go, as a player does on the
        second card without waiting for anything; returns what was said from the press on."""
        self.move(card)
        self.turns[card] = self.turns.get(card, 0) + 1
        if not press:
            opened = r"Karte %d, offen: ([^.]+?) Druckknopf" % card
            said = self.s.step("Space on %d" % card, ["space"], [opened])
            self.seen[card] = re.search(opened, said).group(1)
            return self.seen[card]
        outcome = r"Karte %d, (verdeckt|gefunden)" % card
        last = len(self.found) == 18
        if last:
            # The last pair: the result dialog follows within a second, and Orca drops the card's
            # focus for the dialog's when it comes before Orca got to the card.
            outcome += "|Statistik Dialog"
        return self.s.step("press Space %.2f s on %d" % (press, card),
                           ["down:space", "sleep:%.2f" % press, "up:space"], [outcome], quiet=last)

    def pair(self, a, b, press=TAP, listen=False):
        """Turns a, then b with its key pressed `press` seconds, and learns b's picture from what
        was said. Listening, checks that the second picture and the turn's outcome were heard
        whole after the key was let go, and that the held key turned b once."""
        pic_a = self.turn(a)
        self.move(b)
        mark = len(self.s.text())
        said = self.turn(b, press)
        found = re.search(r"Karte %d, gefunden: ([^.]+?) Druckknopf" % b, said)
        missed = re.search(r"Kein Paar: ([^.]+?) und %s auf Karte %d" % (re.escape(pic_a), a), said)
        opened = re.search(r"Karte %d, offen: ([^.]+?) Druckknopf" % b, said)
        equal = bool(found) or len(self.found) == 18
        if equal:
            self.found |= {a, b}
            self.seen[b] = pic_a
        elif missed or opened:
            self.seen[b] = (missed or opened).group(1)
        if not listen:
            return equal
        name = "pair %d %d, %.2f s on %d" % (a, b, press, b)
        heard = " | ".join(self.s.heard(mark))
        if equal:
            outcome = r"Karte %d, gefunden: %s.*Paar gefunden, %d von 10" % (b, re.escape(pic_a), len(self.found) // 2)
        else:
            outcome = r"Karte %d, verdeckt.*Kein Paar: %s und %s auf Karte %d" % (b, re.escape(self.seen.get(b, "?")), re.escape(pic_a), a)
        if not re.search(outcome, heard):
            raise Failure("%s: %r not heard whole after the key was let go; heard: %s" % (name, outcome, heard))
        self.s.log.append(("  heard whole", heard))
        # A held key that turned b again would open it after the turn's end.
        said = " ".join(self.s.text()[mark:].split())
        end = re.search(r"Karte %d, (verdeckt|gefunden)" % b, said).end()
        if re.search(r"Karte %d, offen" % b, said[end:]):
            raise Failure("%s: the card was turned again after the key's release: %s" % (name, said))
        return equal

    def play_all(self):
        """A whole game: cards turned two by two from the first on, then the pairs matched. The
        second cards tapped, one held past the key's repeat delay."""
        start = len(self.s.text())
        for a in range(1, 21, 2):
            if a not in self.found:
                self.pair(a, a + 1, 1.0 if a == 9 else TAP, listen=a < 10)
        while len(self.found) < 20:
            left = [c for c in sorted(self.seen) if c not in self.found]
            a = left[0]
            b = next(c for c in left[1:] if self.seen[c] == self.seen[a])
            self.pair(a, b, listen=len(self.found) < 18)
        # No card was opened more often than it was turned: a held key turned none twice.
        said = " ".join(self.s.text()[start:].split())
        for card, count in self.turns.items():
            opened = len(re.findall(r"Karte %d, offen: " % card, said))
            if opened > count:
                raise Failure("card %d turned %d times, opened %d times" % (card, count, opened))


def own_processes():
    """The command prefix that runs a program in a PID namespace of its own, where it sees no
    process but its own children; empty when the system offers none."""
    prefix = ["unshare", "--pid", "--fork", "--mount-proc"]
    if os.getuid() != 0:
        prefix[1:1] = ["--user", "--map-current-user"]
    try:
        probe = subprocess.run(prefix + ["true"], capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return []
    return prefix if probe.returncode == 0 else []


# The steps before the game, one a row: what is pressed, what must then be said (each pattern
# waited for), and which of those must be said exactly once.
STEPS = [
    # The board: every move names the card under the focus, once.
    ("Right", ["Right"], [r"Karte 2, verdeckt"], [r"Karte 2, verdeckt"]),
    ("Down", ["Down"], [r"Karte 7, verdeckt"], [r"Karte 7, verdeckt"]),
    ("Left", ["Left"], [r"Karte 6, verdeckt"], [r"Karte 6, verdeckt"]),
    # Tab leaves the board for the tool bar: each button with its key.
    ("Tab to Neu", ["Tab"], [r"Neu Druckknopf\. .*\(Strg\+N\)"], [r"Neu Druckknopf"]),
    ("Tab to Setup", ["Tab"], [r"Setup Druckknopf\. .*\(Strg\+,\)"], [r"Setup Druckknopf"]),
    ("Tab to Statistik", ["Tab"], [r"Statistik Druckknopf\. .*\(Strg\+H\)"], [r"Statistik Druckknopf"]),
    ("back to the board", ["shift+Tab", "shift+Tab", "shift+Tab"], [r"Karte 6, verdeckt"], []),
    # The setup dialog: its title, the focused box with the chosen set, each control's value.
    ("setup", ["ctrl+comma"], [r"Einstellungen", r"Motive:", r"Fotos"], [r"Einstellungen", r"Motive:", r"Fotos"]),
    ("next set", ["Down"], [r"Cartoons"], [r"Cartoons"]),
    ("to the backs", ["Tab"], [r"Deckblatt: Standard\. ausgewählt Radioknopf"], [r"Standard"]),
    ("to the sound", ["Tab"], [r"Sound abspielen Kontrollkästchen (ausgewählt|nicht ausgewählt)"], [r"Sound abspielen"]),
    ("close setup", ["Escape", "focus:main"], [r"Karte 6, verdeckt"], []),
    # The results list: its rows as the focus moves.
    ("results", ["ctrl+h"], [r"Statistik Dialog", r"Ergebnisliste"], [r"Ergebnisliste"]),
    ("next row", ["Down"], [r"Carl\. 03\.04\.2025\. 01:05, Bestzeit\. Formen"], [r"Carl"]),
    ("row before", ["Up"], [r"Berta\. 01\.02\.2025\. 02:10, Bestzeit\. Fotos"], [r"Berta"]),
    ("close results", ["Escape", "focus:main"], [r"Karte 6, verdeckt"], []),
    # The info dialog: its title and its focused control, once.
    ("info", ["ctrl+i"], [r"Info Dialog", r"OK Druckknopf"], [r"Info Dialog", r"OK Druckknopf"]),
    ("close info", ["Escape", "focus:main"], [r"Karte 6, verdeckt"], []),
    # The help: its text has a name, and the arrows read it line by line.
    ("help", ["F1"], [r"Anleitung Dialog", r"OK Druckknopf"], [r"OK Druckknopf"]),
    ("help text", ["shift+Tab"], [r"Anleitungstext"], [r"Anleitungstext"]),
    ("help line", ["Down"], [r"Versuchen Sie alle Bildpaare"], []),
    ("close help", ["Escape", "focus:main"], [r"Karte 6, verdeckt"], []),
]


def run(session):
    s = session
    s.start(records=[("Berta", "01.02.2025", "02:10", "Fotos"), ("Carl", "03.04.2025", "01:05", "Formen")])
    # At the start: the window, and the card that has the focus.
    said = s.log[-1][1]
    once(said, r"Gemino Game\.", "start")
    once(said, r"Karte 1, verdeckt Druckknopf", "start")
    for name, keys, expect, said_once in STEPS:
        said = s.step(name, keys, expect)
        for pattern in said_once:
            once(said, pattern, name)
    player = Player(s)
    player.at = 6

    # A whole game, by ear; then the result dialog with the time and the name field.
    mark = len(s.text())
    player.play_all()
    said = s.step("result", [], [r"Statistik Dialog Deine Zeit: \d\d:\d\d\.", r"Name: Text"], since=mark)
    once(said, r"Deine Zeit: ", "result")
    once(said, r"Name: Text", "result")
    time_said = re.search(r"Deine Zeit: (\d\d:\d\d)", said).group(1)
    s.step("name", ["A", "n", "n", "a"], [r"a"])
    # Back on the board: the end, heard whole, once.
    mark = len(s.text())
    said = s.step("save", ["Return", "focus:main"], [r"Karte \d+, gefunden", r"Gewonnen in"])
    once(said, r"Gewonnen in", "save")
    heard(s, mark, r"Gewonnen in %s, gespeichert" % time_said, "save")
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "Gemino Game", "statistic.dat"), "rb") as f:
        if f.read()[100:105] != b"\x04Anna":
            raise Failure("the name typed into the result dialog was not saved")
    # A new deal is said, also where the focused card was found and is now covered.
    mark = len(s.text())
    said = s.step("new game", ["ctrl+n"], [r"Neues Spiel"])
    once(said, r"Neues Spiel", "new game")
    heard(s, mark, r"Karte \d+, verdeckt.*Neues Spiel", "new game")


def heard(session, since, pattern, step):
    texts = " | ".join(session.heard(since))
    if not re.search(pattern, texts):
        raise Failure("%s: %r not heard whole; heard: %s" % (step, pattern, texts))
    session.log.append(("  heard whole", texts))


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
