#!/usr/bin/env python3
"""Has the engines play every variant of make_variants.py and writes fixtures/engine_tics.tsv.

    python3 play_variants.py [--jobs N]

dsda-doom (/usr/games/dsda-doom, Debian package dsda-doom) and Woof (/usr/games/woof, woof-doom)
play each variant, the committed ones and the cut headers, on the Freedoom IWADs (freedoom), each
run in a scratch folder of its own with its own HOME, headless, under timeout:

    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MALLOC_PERTURB_=128 timeout 5 \\
      ENGINE -iwad IWAD -timedemo NAME.LMP -nodraw -nosound -nomusic

MALLOC_PERTURB_ fills what malloc hands out, so a file without a marker, which dsda-doom reads a
little past its end, gives the same count every run. For a variant with a PWAD footer, dsda-doom
plays it once more without -iwad, so that it takes -iwad, -file and -deh from the footer: with the
IWAD and every file the variant expects present under the expected names, the files it says it
adds are the words it split the footer's command line into.
"""

import argparse
import concurrent.futures
import os
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import make_variants  # noqa: E402

DSDA = "/usr/games/dsda-doom"
WOOF = "/usr/games/woof"
IWADS = Path("/usr/share/games/doom")
TABLE = make_variants.FIXTURES / "engine_tics.tsv"
# Seconds of wall time: a variant plays in well under one; Woof plays some cut headers on forever.
TIMEOUT = 5
COLUMNS = ["file", "iwad", "dsda_tics", "dsda_says", "woof_tics", "woof_says", "dsda_footer"]


def run_engine(engine, variant, iwad=True, extra_files=()):
    """The engine's output (stdout and stderr) and status playing variant in a scratch folder."""
    with tempfile.TemporaryDirectory() as scratch:
        home = Path(scratch) / "home"
        home.mkdir()
        (Path(scratch) / variant.name).write_bytes(variant.data)
        for name, content in extra_files:
            target = Path(scratch) / name
            if isinstance(content, Path):
                target.symlink_to(content)
            else:
                target.write_bytes(content)
        env = {key: value for key, value in os.environ.items()
               if key not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME")}
        env.update(HOME=str(home), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   MALLOC_PERTURB_="128")
        command = ["timeout", str(TIMEOUT), engine]
        if iwad:
            command += ["-iwad", str(IWADS / variant.iwad)]
        command += ["-timedemo", variant.name, "-nodraw", "-nosound", "-nomusic"]
        run = subprocess.run(command, cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, check=False)
        return (run.stdout + run.stderr).decode("utf-8", "replace"), run.returncode


def clean(text):
    return " ".join(text.replace("\t", " ").split())


def verdict(output, status, played, said):
    """(tics, what the engine said): the Timed count when the output also matches played, and
    said's group (else "-"); or "-" and what it said, else its last words, when it played
    nothing."""
    timed = re.search(r"^Timed (\d+) gametics", output, re.M)
    found = re.search(said, output, re.M) if said else None
    if timed and re.search(played, output, re.M) and "crashed" not in output:
        return timed.group(1), clean(found.group(1)) if found else "-"
    if status == 124:
        return "-", "still playing when stopped (timeout)"
    lines = [line for line in output.splitlines() if line.strip()]
    last = clean(lines[-1]) if lines else "no output"
    if played and re.search(played, output, re.M):
        return "-", f"started, then status {status}: {last}"[:200]
    if found:
        return "-", clean(found.group(1))[:200]
    return "-", f"status {status}: {last}"[:200]


def empty_pwad():
    return b"PWAD" + struct.pack("<II", 0, 12)


def footer_words(variant):
    """What dsda-doom takes from the footer: iwad=, file= and deh= items in the order it names
    them, with every name the variant expects there to be found."""
    footer = variant.footer
    extra = [(name, empty_pwad()) for name in footer.files] + [(name, b"") for name in footer.deh]
    if footer.iwad:
        extra.append((footer.iwad, IWADS / variant.iwad))
    output, status = run_engine(DSDA, variant, iwad=False, extra_files=extra)
    if not re.search(r"^Timed \d+ gametics", output, re.M):
        return verdict(output, status, "", "")[1]
    words = []
    for line in output.splitlines():
        added = re.match(r"^ adding (.*)$", line)
        deh = re.match(r"^Loading DEH file (.*)$", line)
        if added and not added.group(1).startswith("/usr/share/"):
            words.append(("iwad=" if not words else "file=") + added.group(1))
        elif added and added.group(1).startswith(str(IWADS)):
            words.append("iwad=(none found: " + added.group(1) + ")")
        elif deh:
            words.append("deh=" + deh.group(1))
    return "|".join(words) or "-"


def play(variant):
    row = {"file": variant.name, "iwad": variant.iwad}
    output, status = run_engine(DSDA, variant)
    row["dsda_tics"], row["dsda_says"] = verdict(output, status, r"^Playing demo:",
                                                 r"^\s*Compatibility: (.*)$")
    output, status = run_engine(WOOF, variant)
    # Woof ends every -timedemo through its error exit (status 255), saying "Timed 0 gametics" even
    # after it refused the demo: only its "Playing demo with" line says that it played.
    row["woof_tics"], row["woof_says"] = verdict(
        output, status, r"^G_DoPlayDemo: Playing demo with", r"^G_DoPlayDemo: (.*)$")
    row["dsda_footer"] = "-"
    if variant.footer and variant.footer.kind == "pwad":
        row["dsda_footer"] = footer_words(variant)
    return row


def versions():
    """The engines' own words for their versions, and the packages'."""
    def package(name):
        run = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", name],
                             capture_output=True, text=True, check=False)
        return run.stdout.strip() or "?"
    dsda = subprocess.run([DSDA, "-help"], capture_output=True, text=True, check=False,
                          env={**os.environ, "SDL_VIDEODRIVER": "dummy"})
    dsda_line = (re.findall(r"dsda-doom v\S+", dsda.stdout + dsda.stderr) or ["dsda-doom"])[0]
    woof = subprocess.run([WOOF, "-version"], capture_output=True, text=True, check=False)
    woof_line = (re.findall(r"Woof \S+", woof.stdout + woof.stderr) or ["Woof"])[0]
    return (f"# {dsda_line} (package dsda-doom {package('dsda-doom')}); {woof_line} (package "
            f"woof-doom {package('woof-doom')}); IWADs of package freedoom {package('freedoom')}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    for path in (DSDA, WOOF, IWADS / "freedoom1.wad", IWADS / "freedoom2.wad"):
        if not os.path.exists(path):
            sys.exit(f"{path} is missing (apt-get install dsda-doom woof-doom freedoom)")
    items = make_variants.variants() + make_variants.cut_headers()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        rows = list(pool.map(play, items))
    with open(TABLE, "w", encoding="utf-8", newline="\n") as table:
        table.write(versions() + "\n")
        table.write("\t".join(COLUMNS) + "\n")
        for row in rows:
            table.write("\t".join(row[column] for column in COLUMNS) + "\n")
    print(f"{len(rows)} rows in {TABLE}")


if __name__ == "__main__":
    main()
