#!/usr/bin/env python3
"""--play against dsda-doom itself: every playback field the real binary gives is compared with
the files the engine writes when the test plays the same demo by hand (analysis.txt, levelstat.txt,
read here by their own rules); and the ways a play goes wrong, with engines that are scripts.

    play_test.py VELDRIX SAMPLES FIXTURES [TEST...]

Skipped (77) without /usr/games/dsda-doom or the Freedoom IWADs.
"""
import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ENGINE = "/usr/games/dsda-doom"
IWADS = "/usr/share/games/doom"
VELDRIX, SAMPLES, FIXTURES = sys.argv[1:4]
HEADLESS = ["-nodraw", "-nosound", "-nomusic", "-levelstat", "-analysis"]


def scratch():
    return tempfile.mkdtemp(prefix="veldrix-play-test-")


def run(args, env=None, cwd=None):
    environment = dict(os.environ)
    environment.update(env or {})
    return subprocess.run([VELDRIX] + args, capture_output=True, env=environment, cwd=cwd,
                          timeout=240)


def engine_files(demo, wads):
    """What dsda-doom writes when it plays demo with wads: analysis.txt as (key, value) pairs and
    levelstat.txt's lines."""
    folder = scratch()
    try:
        home = os.path.join(folder, "home")
        os.mkdir(home)
        env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([ENGINE] + wads + ["-fastdemo", os.path.abspath(demo)] + HEADLESS,
                       cwd=folder, env=env, capture_output=True, timeout=120, check=True)
        with open(os.path.join(folder, "analysis.txt")) as text:
            analysis = [tuple(line.rstrip("\n").split(" ", 1)) for line in text if line.strip()]
        levels = []
        if os.path.exists(os.path.join(folder, "levelstat.txt")):
            with open(os.path.join(folder, "levelstat.txt")) as text:
                levels = [line.rstrip() for line in text if line.strip()]
        return analysis, levels
    finally:
        shutil.rmtree(folder)


def engine_version():
    out = subprocess.run([ENGINE, "-v"], capture_output=True, text=True,
                         env=dict(os.environ, HOME=tempfile.gettempdir())).stdout
    return re.search(r"\bv(\d[^ ]*)", out).group(1)


LEVEL = re.compile(r"^(\S+) - (\S+) \((\S+)\)\s+K: (\d+)/(\d+)\s+I: (\d+)/(\d+)\s+S: (\d+)/(\d+)$")


def as_level(line):
    m = LEVEL.match(line)
    assert m, line
    counts = lambda a, b: {"found": int(m.group(a)), "total": int(m.group(b))}
    return {"map": m.group(1), "time": m.group(2), "total": m.group(3), "kills": counts(4, 5),
            "items": counts(6, 7), "secrets": counts(8, 9)}


def as_value(text):
    return int(text) if re.fullmatch(r"-?(0|[1-9][0-9]*)", text) else text


def md5(path):
    with open(path, "rb") as data:
        return hashlib.md5(data.read()).hexdigest()


def alive(pid):
    for _ in range(40):
        try:
            with open(f"/proc/{pid}/stat") as status:
                if status.read().rsplit(")", 1)[1].split()[0] in "ZX":
                    return False
        except FileNotFoundError:
            return False
        time.sleep(0.05)
    return True


def write_script(folder, body):
    path = os.path.join(folder, "fake-engine")
    with open(path, "w") as script:
        script.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)
    return path


class EngineAgrees(unittest.TestCase):
    """Each fixture's playback object, field by field, against the engine's own files."""

    def check(self, demo, wads, args=(), shown_wads=None):
        result = run(["--json", "--play"] + list(args) + [demo])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        playback = json.loads(result.stdout)["playback"]
        analysis, levels = engine_files(demo, wads)
        self.assertEqual(playback["engine"], ENGINE)
        self.assertEqual(playback["version"], engine_version())
        self.assertEqual(playback["command_line"], [ENGINE] + (shown_wads or wads)
                         + ["-fastdemo", "demo.lmp"] + HEADLESS)
        self.assertEqual(list(playback["analysis"].items()),
                         [(key, as_value(value)) for key, value in analysis])
        self.assertEqual(playback["levels"], [as_level(line) for line in levels])
        self.assertIsNone(playback["note"])
        return playback, levels

    def test_samples(self):
        # Freedoom 2's demo needs the Doom 2 family; Freedoom 1's header leaves the game open, and
        # the first folder that holds an IWAD of either settles it.
        freedoom2 = os.path.join(IWADS, "freedoom2.wad")
        self.check(os.path.join(SAMPLES, "FD2DEMO2.LMP"), ["-iwad", freedoom2])
        folder = scratch()
        try:
            os.symlink(os.path.join(IWADS, "freedoom1.wad"), os.path.join(folder, "FREEDOOM1.WAD"))
            self.check(os.path.join(SAMPLES, "FD1DEMO1.LMP"),
                       ["-iwad", os.path.join(IWADS, "freedoom1.wad")], ["--wad-path", folder],
                       ["-iwad", os.path.join(folder, "FREEDOOM1.WAD")])
        finally:
            shutil.rmtree(folder)

    def test_finished_levels(self):
        tiny = ["-iwad", os.path.join(IWADS, "freedoom2.wad"), "-file",
                os.path.join(FIXTURES, "TINY.WAD")]
        cases = {"FINISH1.LMP": (1, "nomonsters", 0), "FINISH2.LMP": (2, "nomonsters", 0),
                 "NOMO.LMP": (1, "nomonsters", 1), "TURBO.LMP": (1, "turbo", 1)}
        for name, (count, key, value) in cases.items():
            with self.subTest(name):
                extra = ["-nomonsters"] if name == "NOMO.LMP" else []
                playback, levels = self.check(os.path.join(FIXTURES, name), tiny, (),
                                              tiny + extra)
                self.assertEqual(len(levels), count)
                self.assertEqual(playback["analysis"][key], value)

    def test_pwad_in_a_wad_path_folder_named_in_another_case(self):
        demos, wads = scratch(), scratch()
        try:
            shutil.copy(os.path.join(FIXTURES, "PWAD.LMP"), demos)
            shutil.copy(os.path.join(FIXTURES, "TINY.WAD"), wads)
            freedoom2 = os.path.join(IWADS, "freedoom2.wad")
            found = os.path.join(wads, "TINY.WAD")
            self.check(os.path.join(demos, "PWAD.LMP"), ["-iwad", freedoom2, "-file", found],
                       ["--wad-path", wads])
        finally:
            shutil.rmtree(demos)
            shutil.rmtree(wads)

    def test_zip_member_and_text_block(self):
        # A demo inside an archive is played from a copy; the text form shows the engine's lines.
        folder = scratch()
        try:
            shutil.copy(os.path.join(FIXTURES, "TINY.WAD"), folder)
            archive = os.path.join(folder, "runs.zip")
            with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as runs:
                runs.write(os.path.join(FIXTURES, "FINISH2.LMP"), "maps/FINISH2.LMP")
            result = run(["--play", archive])
            self.assertEqual(result.returncode, 0, result.stderr)
            _, levels = engine_files(os.path.join(FIXTURES, "FINISH2.LMP"),
                                     ["-iwad", os.path.join(IWADS, "freedoom2.wad"), "-file",
                                      os.path.join(FIXTURES, "TINY.WAD")])
            text = result.stdout.decode().replace("\r\n", "\n")
            block = "Levels      : 2\n" + "".join("            : " + line + "\n" for line in levels)
            self.assertIn(block, text)
            self.assertIn("\nPlayback    : " + ENGINE + " " + engine_version() + "\n", text)
        finally:
            shutil.rmtree(folder)


class PlayGoesWrong(unittest.TestCase):
    def setUp(self):
        self.folder = scratch()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_missing_wad_is_named_and_the_others_go_on(self):
        missing = os.path.join(FIXTURES, "MISSING.LMP")
        finish = os.path.join(FIXTURES, "FINISH1.LMP")
        result = run(["--json", "--play", missing, finish])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr.decode(),
                         "veldrix: " + missing.upper() + ": playback: missing WAD nosuch.wad\n")
        first, second = [json.loads(line)["playback"] for line in result.stdout.splitlines()]
        self.assertEqual(first["note"], "missing WAD nosuch.wad")
        self.assertIsNone(first["command_line"])
        self.assertIsNone(first["analysis"])
        self.assertEqual(len(second["levels"]), 1)
        text = run(["--stats", "--play", missing]).stdout.decode().replace("\r\n", "\n")
        self.assertIn("\nplayback: missing WAD nosuch.wad\n", text)

    def test_no_engine_is_said_once_and_the_run_goes_on(self):
        named = os.path.join(self.folder, "dsda-doom")
        demos = [os.path.join(SAMPLES, "FD2DEMO2.LMP"), os.path.join(FIXTURES, "FINISH1.LMP")]
        result = run(["--json", "--play", "--engine", named] + demos)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr.decode(),
                         "veldrix: " + named + ": not found; --engine names it\n")
        self.assertEqual([json.loads(line)["playback"] for line in result.stdout.splitlines()],
                         [None, None])
        # The same bytes as without --play but for the object's last member.
        plain = run(["--json"] + demos).stdout
        self.assertEqual(result.stdout, plain)

    def test_engine_found_on_path(self):
        # dsda-doom on PATH, before /usr/games; a bare --engine name is looked for on PATH too.
        bin_folder = os.path.join(self.folder, "bin")
        os.mkdir(bin_folder)
        engine = write_script(bin_folder, 'echo "dsda-doom v9.1.2 (fake)"; exit 0\n')
        os.rename(engine, os.path.join(bin_folder, "dsda-doom"))
        shutil.copy(os.path.join(bin_folder, "dsda-doom"), os.path.join(bin_folder, "other-doom"))
        demo = os.path.join(FIXTURES, "FINISH1.LMP")
        path = {"PATH": bin_folder + ":" + os.environ["PATH"]}
        for args in ([], ["--engine", "other-doom"]):
            with self.subTest(args):
                result = run(["--json", "--play"] + args + [demo], env=path)
                playback = json.loads(result.stdout)["playback"]
                named = "other-doom" if args else "dsda-doom"
                self.assertEqual(playback["engine"], os.path.join(bin_folder, named))
                self.assertEqual(playback["version"], "9.1.2")
                self.assertEqual(playback["note"],
                                 "dsda-doom wrote no analysis.txt: dsda-doom v9.1.2 (fake)")

    def test_hanging_engine_times_out_and_the_rest_go_on(self):
        mark = os.path.join(self.folder, "pids")
        nomo_size = os.path.getsize(os.path.join(FIXTURES, "NOMO.LMP"))
        engine = write_script(self.folder, f"""
case "$1" in -v) echo "dsda-doom v0.25.6"; exit 0;; esac
echo $$ >> {mark}
if [ "$(wc -c < demo.lmp)" -eq {nomo_size} ]; then sleep 600 & echo $! >> {mark}; wait; fi
exec {ENGINE} "$@"
""")
        demos = [os.path.join(FIXTURES, name) for name in ("NOMO.LMP", "FINISH1.LMP")]
        started = time.monotonic()
        result = run(["--json", "--play", "--jobs", "2", "--engine", engine] + demos)
        elapsed = time.monotonic() - started
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr.decode(),
                         "veldrix: " + demos[0].upper() + ": playback: timed out after 10 s\n")
        hung, played = [json.loads(line)["playback"] for line in result.stdout.splitlines()]
        self.assertEqual(hung["note"], "timed out after 10 s")
        self.assertEqual(len(played["levels"]), 1)
        self.assertLess(elapsed, 30)
        # The script and the sleep it started are gone with it (or dead, not yet reaped).
        with open(mark) as pids:
            for pid in pids.read().split():
                self.assertFalse(alive(int(pid)), pid)

    def test_failing_engine_is_noted_with_its_last_line_of_errors(self):
        cases = [
            ("echo loading; echo 'W_InitFiles: first' >&2; echo 'I_Error: no MAP01' >&2; exit 1",
             "dsda-doom exited with status 1: I_Error: no MAP01"),
            ("echo 'played nothing'; exit 0", "dsda-doom wrote no analysis.txt: played nothing"),
            ("kill -9 $$", "dsda-doom exited with status 137"),
        ]
        demo = os.path.join(FIXTURES, "FINISH1.LMP")
        for body, note in cases:
            with self.subTest(note):
                engine = write_script(self.folder, 'case "$1" in -v) exit 0;; esac\n' + body)
                result = run(["--json", "--play", "--engine", engine, demo])
                playback = json.loads(result.stdout)["playback"]
                self.assertEqual(playback["note"], note)
                self.assertIsNone(playback["version"])
                self.assertEqual(result.stderr.decode(),
                                 "veldrix: " + demo.upper() + ": playback: " + note + "\n")


class ManyPlays(unittest.TestCase):
    def test_jobs_give_the_same_bytes_and_leave_nothing(self):
        folder = scratch()
        try:
            demos, temporary, home = (os.path.join(folder, name) for name in ("d", "t", "h"))
            for made in (demos, temporary, home):
                os.mkdir(made)
            shutil.copy(os.path.join(FIXTURES, "TINY.WAD"), demos)
            sources = [os.path.join(SAMPLES, "FD2DEMO2.LMP")] + [
                os.path.join(FIXTURES, name) for name in ("FINISH1.LMP", "NOMO.LMP", "MISSING.LMP")]
            for number in range(50):
                shutil.copy(sources[number % len(sources)],
                            os.path.join(demos, "D%02d.LMP" % number))
            before = {name: md5(os.path.join(demos, name)) for name in os.listdir(demos)}
            env = {"TMPDIR": temporary, "HOME": home}
            for form in (["--json"], ["--stats"]):
                serial = run(form + ["--play", "--jobs", "1", demos], env)
                pooled = run(form + ["--play", demos], env)
                self.assertEqual(serial.returncode, 0)
                self.assertEqual(serial.stdout, pooled.stdout)
                self.assertEqual(serial.stderr, pooled.stderr)
                self.assertEqual(serial.stdout.count(b"missing WAD nosuch.wad"), 12)
            self.assertEqual(os.listdir(temporary), [])
            self.assertEqual(os.listdir(home), [])
            self.assertEqual({name: md5(os.path.join(demos, name)) for name in os.listdir(demos)},
                             before)
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    if not os.access(ENGINE, os.X_OK) or not os.path.exists(os.path.join(IWADS, "freedoom2.wad")):
        print("dsda-doom or the Freedoom IWADs are missing")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
