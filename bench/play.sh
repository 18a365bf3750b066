#!/usr/bin/env bash
# --play over one folder of COUNT demos (200 by default: the examples and the --play fixtures in
# turn, with the fixtures' PWAD beside them), with --jobs 1 and with the default (all the cores),
# against a shell loop that runs the same dsda-doom command lines one after another, each in a
# fresh folder with a HOME of its own and the demo copied in, as veldrix plays it. The command
# lines are the ones veldrix's --json reports (playback.command_line), so both run the same plays.
# Each is first run once and checked (veldrix: one object a demo, no note, status 0), then the
# three are timed in turns, output on /dev/null (bench/wall_timer.c), RUNS times each (3 by
# default), and the medians printed as table rows with their ratios. The goals: --jobs 1 within
# 1.1 times the loop, the default at least 6 times faster than --jobs 1 on 15 cores. It needs gcc
# for the timer, python3, dsda-doom and the Freedoom IWADs; it is not a test and CI does not run it.
#
#   bench/play.sh [VELDRIX_BINARY]      default build/default/veldrix
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
count=${COUNT:-200}
runs=${RUNS:-3}

if [ ! -x "$veldrix_arg" ]; then
  echo "play.sh: no veldrix binary at $veldrix_arg" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")
for tool in gcc python3 /usr/games/dsda-doom; do
  command -v "$tool" >/dev/null || { echo "play.sh: $tool is needed" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gcc -O2 -o "$scratch/wall_timer" "$here/wall_timer.c"

mkdir "$scratch/demos"
cp "$repo/tests/play/fixtures/TINY.WAD" "$scratch/demos/"
sources=("$repo"/examples/*.LMP "$repo"/tests/play/fixtures/{FINISH1,FINISH2,NOMO,TURBO}.LMP)
for ((i = 0; i < count; i++)); do
  cp "${sources[i % ${#sources[@]}]}" "$(printf '%s/demos/D%04d.LMP' "$scratch" "$i")"
done

cd "$scratch"
status=0
"$veldrix" --json --play demos >"$scratch/objects" 2>"$scratch/errors" || status=$?
lines=$(wc -l <"$scratch/objects")
if [ "$status" -ne 0 ] || [ "$lines" -ne "$count" ] || [ -s "$scratch/errors" ]; then
  echo "play.sh: veldrix --json --play demos: status $status, $lines lines for $count demos" >&2
  head -c 2000 "$scratch/errors" >&2
  exit 1
fi

# The loop: for each demo, its folder and HOME made, the demo copied in as demo.lmp, the engine
# run with the command line veldrix reported, and the folder removed.
python3 - "$scratch/objects" "$scratch/loop.sh" <<'PYTHON'
import json, shlex, sys
objects, script = sys.argv[1:]
with open(objects) as lines, open(script, "w") as out:
    out.write("set -e\nexport SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy\n")
    for line in lines:
        demo = json.loads(line)
        words = " ".join(shlex.quote(w) for w in demo["playback"]["command_line"])
        out.write(f'd=$(mktemp -d); mkdir "$d/work" "$d/home"; cp {shlex.quote(demo["file"])} '
                  f'"$d/work/demo.lmp"; (cd "$d/work" && HOME="$d/home" {words} '
                  f'>"$d/out" 2>"$d/err"); rm -rf "$d"\n')
PYTHON

read -r serial loop < <("$scratch/wall_timer" "$runs" "$veldrix" --json --play --jobs 1 demos -- \
  "$(command -v bash)" "$scratch/loop.sh")
read -r pooled serial2 < <("$scratch/wall_timer" "$runs" "$veldrix" --json --play demos -- \
  "$veldrix" --json --play --jobs 1 demos)
echo "veldrix: $veldrix ($(stat -c %s "$veldrix") bytes), $("$veldrix" --version </dev/null | tr -d '\r')"
echo "engine:  $(/usr/games/dsda-doom -v 2>/dev/null | head -n 1)"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(uname -sr)"
echo "date:    $(date -u +%Y-%m-%d), $count demos, median of $runs runs each"
echo
echo "| run | veldrix | against | ratio |"
echo "|---|---|---|---|"
awk -v count="$count" -v s="$serial" -v l="$loop" -v p="$pooled" -v s2="$serial2" 'BEGIN {
  printf "| --play --jobs 1 against the shell loop | %.2f s | %.2f s | %.3f |\n", s / 1e6, l / 1e6, s / l
  printf "| --play (all cores) against --jobs 1 | %.2f s | %.2f s | %.1fx faster |\n", p / 1e6, s2 / 1e6, s2 / p }'
