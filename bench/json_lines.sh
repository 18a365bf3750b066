#!/usr/bin/env bash
# --json over one folder of many small demos in one run, against reading the same files: the
# folder holds COUNT copies of the fixtures (tests/formats/fixtures and tests/stats/fixtures, in
# turn; 10,000 by default, each under 2 KB), and the read is cat with every file's name. Each is
# first run once and checked (veldrix: one object a file, no failure, status 0), then both are
# timed in turns, output on /dev/null (bench/wall_timer.c), and the medians of RUNS runs each (21
# by default) are printed as a table row with their ratio, veldrix / cat. The goal is a ratio of
# 2 at most. It needs gcc for the timer; it is not a test and CI does not run it.
#
#   bench/json_lines.sh [VELDRIX_BINARY]      default build/default/veldrix
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
count=${COUNT:-10000}
runs=${RUNS:-21}

if [ ! -x "$veldrix_arg" ]; then
  echo "json_lines.sh: no veldrix binary at $veldrix_arg" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")
command -v gcc >/dev/null || { echo "json_lines.sh: gcc is needed for bench/wall_timer.c" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gcc -O2 -o "$scratch/wall_timer" "$here/wall_timer.c"

fixtures=("$repo"/tests/formats/fixtures/*.LMP "$repo"/tests/stats/fixtures/*.LMP)
mkdir "$scratch/demos"
names=()
for ((i = 0; i < count; i++)); do
  name=$(printf 'demos/D%05d.LMP' "$i")
  cp "${fixtures[i % ${#fixtures[@]}]}" "$scratch/$name"
  names+=("$name")
done
bytes=$(du -sb "$scratch/demos" | cut -f1)

cd "$scratch"
status=0
"$veldrix" --json demos >"$scratch/objects" 2>"$scratch/errors" || status=$?
lines=$(wc -l <"$scratch/objects")
if [ "$status" -ne 0 ] || [ "$lines" -ne "$count" ] || [ -s "$scratch/errors" ] ||
  grep -q '"error":' "$scratch/objects" || [ "$(grep -c '"input":\[{' "$scratch/objects")" -ne "$count" ]; then
  echo "json_lines.sh: veldrix --json demos: status $status, $lines lines for $count files" >&2
  head -c 2000 "$scratch/errors" >&2
  exit 1
fi

read -r vw cw < <("$scratch/wall_timer" "$runs" "$veldrix" --json demos -- "$(command -v cat)" "${names[@]}")
echo "veldrix: $veldrix ($(stat -c %s "$veldrix") bytes), $("$veldrix" --version </dev/null | tr -d '\r')"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(uname -sr)"
echo "date:    $(date -u +%Y-%m-%d), $count demos, $bytes bytes, $(stat -c %s "$scratch/objects") bytes of JSON, median of $runs runs each"
echo
echo "| run | veldrix --json | cat | ratio |"
echo "|---|---|---|---|"
awk -v count="$count" -v v="$vw" -v c="$cw" 'BEGIN {
  printf "| %d demos in one folder | %.1f ms | %.1f ms | %.2f |\n", count, v / 1000, c / 1000, v / c }'
