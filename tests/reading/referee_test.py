#!/usr/bin/env python3
"""Where the records end, held to the engines: every variant of make_variants.py (the committed
ones in fixtures/ and the cut headers, made here) through every view of the real binary.

    referee_test.py VELDRIX SCHEMA

fixtures/engine_tics.tsv says what dsda-doom and Woof played of each variant (play_variants.py
writes it; see fixtures/README.md). For each variant:
  - --json validates against SCHEMA; tics_played is what the engines play; end_marker is true
    exactly when the "no end marker" warning is absent; each player's tics are the same count;
  - --stats gives that count on every player's Tics line, and --tics that many lines a player;
  - the report's Warning lines are --json's warnings, its Duration --json's tics; it warns that
    the engines stop at the marker when records go on past it and no footer follows;
  - a cut header reads as 0 tics with its own warning, and -WARP 1 on a copy is refused;
  - a footer gives the words dsda-doom splits its command line into, and -WARP 12 is refused
    after the IWAD of a Doom game.
Where the demo ends at its marker the engines are the referee. Where it has none (cut headers, a
cut record) they read past the file's end (dsda-doom by up to a header's length, Woof until it
crashes), so their counts are kept in the table but the whole tics the file holds stand.

VELDRIX_UNDER_TEST, when set, is the command that runs veldrix (as for the end-to-end tests).
Exits 77 (skipped) when the jsonschema module is missing.
"""

import collections
import concurrent.futures
import csv
import json
import os
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_variants  # noqa: E402

try:
    import jsonschema
except ImportError:
    print("SKIPPED: no jsonschema module (apt-get install python3-jsonschema)")
    sys.exit(77)

NO_MARKER = "no end marker: the demo may be cut short"
INSIDE_HEADER = "the file ends inside its header"
NO_PLAYER = "no player present in the header"
STOP_WARNING = "the engines stop at the end marker after {} tics"
WARNING_LABEL = "Warning     : "
CUT_DURATION = "Duration    : 0 (Game Tics), 0:00 (Minutes)"
# dsda-doom's "Compatibility:" names for the complevels the variants play at.
DSDA_COMPLEVELS = {"Doom v1.2": 0, "Doom v1.666": 1, "Doom/Doom2 v1.9": 2,
                   "Ultimate Doom/Doom95": 3, "Final Doom": 4, "boom v2.02": 9}


def engine_table():
    path = make_variants.FIXTURES / "engine_tics.tsv"
    with open(path, encoding="utf-8", newline="") as file:
        lines = [line for line in file if not line.startswith("#")]
    return {row["file"]: row for row in csv.DictReader(lines, delimiter="\t")}


class Check:
    """The failures of one variant."""

    def __init__(self, variant, veldrix, validators, scratch):
        self.variant = variant
        self.veldrix = veldrix
        self.validators = validators
        self.scratch = scratch
        self.failures = []

    def fail(self, message):
        self.failures.append(message)

    def run(self, *arguments, name=None):
        """veldrix ARGUMENTS in the scratch folder: (status, stdout, stderr), CR LF read as LF."""
        run = subprocess.run([*self.veldrix, *arguments], cwd=self.scratch,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                             check=False)
        return (run.returncode, run.stdout.replace(b"\r\n", b"\n").decode("utf-8", "replace"),
                run.stderr.decode("utf-8", "replace"))

    def view(self, *arguments):
        status, out, err = self.run(*arguments)
        if status != 0:
            self.fail(f"{' '.join(arguments)}: status {status}: {err.strip()[:200]}")
            return None
        return out

    def demo_object(self):
        out = self.view("--json", self.variant.name)
        if out is None:
            return None
        lines = out.splitlines()
        if len(lines) != 1:
            self.fail(f"--json printed {len(lines)} lines")
            return None
        demo = json.loads(lines[0])
        # The whole schema's oneOf says only that neither object fits: the demo object says why.
        whole, demo_only = self.validators
        error = jsonschema.exceptions.best_match(demo_only.iter_errors(demo))
        if not whole.is_valid(demo) and error is not None:
            where = "/".join(str(part) for part in error.absolute_path)
            self.fail(f"--json against the schema, at /{where}: {error.message[-200:]}")
        if "error" in demo:
            self.fail(f"--json: {demo['error']}")
            return None
        return demo

    def rewrite(self, level, want_refusal):
        """-WARP LEVEL on a copy: refused with want_refusal (status 1, the file unchanged), or,
        with want_refusal None, done."""
        copy = "W" + self.variant.name
        (self.scratch / copy).write_bytes(self.variant.data)
        status, _, err = self.run(Path(copy).stem, "-WARP", str(level))
        after = (self.scratch / copy).read_bytes()
        if want_refusal is None:
            if status != 0:
                self.fail(f"-WARP {level}: status {status}: {err.strip()[:200]}")
            return
        if status != 1 or want_refusal not in err:
            self.fail(f"-WARP {level}: status {status} and {err.strip()[:200]!r}, not status 1 "
                      f"and {want_refusal!r}")
        elif after != self.variant.data:
            self.fail(f"-WARP {level} was refused but changed the file")

    def refused_everywhere(self):
        """A file cut before any player byte it holds says 1: every view refuses it with the cut
        header's reason (the --json error object naming it), and so does -WARP. A UMAPINFO prefix
        cut before its extension's name ends is no prefix: the file is the 13-byte header no
        family claims, whose player bytes are the prefix's, none of them 1."""
        name = self.variant.name
        reason = INSIDE_HEADER
        if name.startswith("CUMI_") and 13 <= len(self.variant.data) < 19:
            reason = NO_PLAYER
        for arguments in (["--json", name], ["--stats", name], ["--tics", name],
                          [Path(name).stem]):
            status, out, err = self.run(*arguments)
            if status != 1 or err != f"veldrix: {name.upper()}: {reason}\n":
                self.fail(f"{' '.join(arguments)}: status {status}, {err.strip()[:200]!r}")
            if arguments[0] == "--json" and out != json.dumps(
                    {"file": name, "member": None, "error": reason}, separators=(",", ":")) + "\n":
                self.fail(f"--json printed {out[:200]!r}")
        self.rewrite(1, reason)

    def check(self, tics):
        variant = self.variant
        (self.scratch / variant.name).write_bytes(variant.data)
        if variant.cut_header:
            status, out, _ = self.run("--json", variant.name)
            if status == 1 and '"error"' in out:
                self.refused_everywhere()
                return
        demo = self.demo_object()
        if demo is None:
            return
        warnings = demo.get("warnings", [])
        players = len(demo.get("players", []))
        if demo.get("tics_played") != tics:
            self.fail(f"--json tics_played is {demo.get('tics_played')}, the engines play {tics}")
        if demo.get("end_marker") != (NO_MARKER not in warnings):
            self.fail(f"--json end_marker is {demo.get('end_marker')} with warnings {warnings}")
        if variant.end_marker is not None and demo.get("end_marker") != variant.end_marker:
            self.fail(f"--json end_marker is {demo.get('end_marker')}, not {variant.end_marker}")
        if players != variant.players and not variant.cut_header:
            self.fail(f"--json players {demo.get('players')}, not {variant.players} of them")
        player_tics = [player.get("tics") for player in demo.get("input", [])]
        if player_tics != [tics] * players:
            self.fail(f"--json input tics {player_tics}, not {tics} for each of {players}")

        stats = self.view("--stats", variant.name)
        if stats is not None:
            counts = [line.split(":", 1)[1].strip() for line in stats.splitlines()
                      if line.startswith("Tics        :")]
            if counts != [str(tics)] * players:
                self.fail(f"--stats Tics lines {counts}, not {tics} for each of {players}")
        tic_lines = self.view("--tics", variant.name)
        if tic_lines is not None and len(tic_lines.splitlines()) != tics * players:
            self.fail(f"--tics printed {len(tic_lines.splitlines())} lines, not {tics} x "
                      f"{players}")

        report = self.view(Path(variant.name).stem)
        if report is not None:
            lines = report.splitlines()
            shown = [line[len(WARNING_LABEL):] for line in lines if line.startswith(WARNING_LABEL)]
            if shown != warnings:
                self.fail(f"the report warns {shown}, --json {warnings}")
            stop = WARNING_LABEL + STOP_WARNING.format(tics)
            if variant.stop_warning != (stop in lines):
                self.fail(f"the report {'lacks' if variant.stop_warning else 'has'} {stop!r}")
            if not variant.stop_warning and any(
                    text.startswith("the engines stop at the end marker") for text in shown):
                self.fail(f"the report warns {shown}")
            duration = [line for line in lines if line.startswith("Duration    :")]
            if len(duration) != 1 or duration[0].split()[2] != str(demo.get("tics")):
                self.fail(f"the report's {duration}, --json tics {demo.get('tics')}")
            if variant.cut_header:
                if duration != [CUT_DURATION]:
                    self.fail(f"the report's {duration}, not {CUT_DURATION!r}")
                if WARNING_LABEL + INSIDE_HEADER not in lines:
                    self.fail(f"the report lacks {WARNING_LABEL + INSIDE_HEADER!r}")
        if variant.cut_header:
            if demo.get("tics") != 0:
                self.fail(f"--json tics is {demo.get('tics')}, not 0")
            self.rewrite(1, INSIDE_HEADER)
        self.check_footer(demo)
        if variant.warp12 == "refused":
            self.rewrite(12, "level 12 is beyond map 9 of an episode")
        elif variant.warp12 == "accepted":
            self.rewrite(12, None)

    def check_footer(self, demo):
        expected = self.variant.footer
        footer = demo.get("footer")
        if self.variant.stop_warning and footer is not None:
            self.fail(f"--json footer {footer}: only what follows the first marker is footer")
        if expected is None:
            return
        if footer is None:
            self.fail("--json footer is null")
            return
        wanted = {"kind": expected.kind, "port": expected.port, "iwad": expected.iwad,
                  "files": list(expected.files), "deh": list(expected.deh),
                  "complevel": expected.complevel}
        got = {key: footer.get(key) for key in wanted}
        if got != wanted:
            self.fail(f"--json footer {got}, not {wanted}")
        complevel = demo.get("format", {}).get("complevel")
        if complevel != expected.format_complevel:
            self.fail(f"--json format complevel {complevel!r}, not {expected.format_complevel!r}")


def engine_count(variant, row):
    """The count the tool is held to, and the engine rows' disagreements with the variant."""
    if row is None:
        return variant.tics, ["no row in engine_tics.tsv (run play_variants.py)"]
    if variant.end_marker is not True:
        return variant.tics, []
    problems = []
    for engine in ("dsda", "woof"):
        played = row[f"{engine}_tics"]
        if engine == "dsda" or played != "-":
            if played != str(variant.tics):
                problems.append(f"{engine} plays {played} ({row[f'{engine}_says']}), the variant "
                                f"was made to hold {variant.tics}")
    if variant.footer and variant.footer.kind == "pwad":
        footer = variant.footer
        words = ([f"iwad={footer.iwad}"] if footer.iwad else []) + [
            f"file={name}" for name in footer.files] + [f"deh={name}" for name in footer.deh]
        if row["dsda_footer"] != "|".join(words):
            problems.append(f"dsda-doom takes {row['dsda_footer']!r} from the footer, not "
                            f"{'|'.join(words)!r}")
        level = DSDA_COMPLEVELS.get(row["dsda_says"])
        if isinstance(footer.format_complevel, int) and level != footer.format_complevel:
            problems.append(f"dsda-doom plays it as {row['dsda_says']}, not complevel "
                            f"{footer.format_complevel}")
    return (int(row["dsda_tics"]) if row["dsda_tics"].isdigit() else variant.tics), problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    veldrix = shlex.split(os.environ.get("VELDRIX_UNDER_TEST") or "") or [sys.argv[1]]
    if os.path.exists(veldrix[0]):
        veldrix[0] = os.path.realpath(veldrix[0])
    with open(sys.argv[2], encoding="utf-8") as file:
        schema = json.load(file)
    demo_schema = {key: value for key, value in schema.items() if key != "oneOf"}
    validators = (jsonschema.Draft202012Validator(schema),
                  jsonschema.Draft202012Validator({**demo_schema, "$ref": "#/$defs/demo"}))
    table = engine_table()
    committed = make_variants.variants()
    cuts = make_variants.cut_headers()
    failures = collections.defaultdict(list)

    for variant in committed:
        path = make_variants.FIXTURES / variant.name
        if not path.exists() or path.read_bytes() != variant.data:
            failures[variant.name].append("fixtures/ differs from make_variants.py: run it")
    names = {variant.name for variant in committed + cuts}
    for name in sorted(set(table) - names):
        failures[name].append("a row of engine_tics.tsv that no variant has")

    def check(variant):
        tics, problems = engine_count(variant, table.get(variant.name))
        with tempfile.TemporaryDirectory() as scratch:
            one = Check(variant, veldrix, validators, Path(scratch))
            one.check(tics)
        return variant, problems + one.failures

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(check, committed + cuts))

    # The committed variants one line each; the cut headers by the demo they were cut from.
    for variant, problems in results[: len(committed)]:
        failures[variant.name] += problems
        print(f"{'FAIL' if failures[variant.name] else 'ok  '} {variant.name}: {variant.note}")
        for problem in failures[variant.name]:
            print(f"       {problem}")
    by_source = collections.defaultdict(list)
    for variant, problems in results[len(committed):]:
        by_source[variant.name.split("_")[0]].append((variant, problems))
    failed = sum(1 for name in failures if failures[name])
    for source, items in by_source.items():
        bad = [(variant, problems) for variant, problems in items if problems]
        failed += len(bad)
        print(f"{'FAIL' if bad else 'ok  '} {source}_*: {len(items) - len(bad)} of {len(items)} "
              f"cut headers ({items[0][0].note.split(' cut')[0]})")
        for variant, problems in bad[:3]:
            for problem in problems:
                print(f"       {variant.name}: {problem}")
        if len(bad) > 3:
            print(f"       ... and {len(bad) - 3} more files")
    total = len(committed) + len(cuts)
    print(f"{failed} of {total} variants failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
