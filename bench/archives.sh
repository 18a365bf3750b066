#!/usr/bin/env bash
# --json over one folder of zipped demos, read in place, against unzip extracting the same demos
# to standard output: the folder holds COUNT archives (10,000 by default), each a real demo
# (the fixtures and examples, in turn) deflated beside a short text, as the public demo archive
# serves them; unzip runs once over them all ('archives/*.zip', which it expands itself) and
# writes every .lmp member (unzip -p). Each is first run once and checked (veldrix: one object an
# archive, no failure, status 0), then both are timed in turns, output on /dev/null
# (bench/wall_timer.c), and the medians of RUNS runs each (21 by default) are printed as a table
# row with their ratio, veldrix / unzip. The goal is a ratio of 1.5 at most. A second row times
# the loop a script would run instead, one unzip -p a archive. The peak resident
# memory of one run over a tenth of the folder and over all of it follows (GNU time), to show it
# flat with the number of archives. It needs gcc for the timer, python3 to write the archives and
# unzip; it is not a test and CI does not run it.
#
#   bench/archives.sh [VELDRIX_BINARY]      default build/default/veldrix
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
count=${COUNT:-10000}
runs=${RUNS:-21}

if [ ! -x "$veldrix_arg" ]; then
  echo "archives.sh: no veldrix binary at $veldrix_arg" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")
for tool in gcc python3 unzip; do
  command -v "$tool" >/dev/null || { echo "archives.sh: $tool is needed" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gcc -O2 -o "$scratch/wall_timer" "$here/wall_timer.c"

python3 - "$scratch/archives" "$count" "$repo"/tests/formats/fixtures/*.LMP \
  "$repo"/tests/stats/fixtures/*.LMP "$repo"/examples/*.LMP <<'PYTHON'
import os, sys, zipfile
folder, count, demos = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
os.mkdir(folder)
contents = [open(d, "rb").read() for d in demos]
for i in range(count):
    with zipfile.ZipFile(os.path.join(folder, "R%05d.zip" % i), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("r%05d.lmp" % i, contents[i % len(contents)])
        z.writestr("r%05d.txt" % i, "Recorded by a runner, %d.\n" % i)
PYTHON
bytes=$(du -sb "$scratch/archives" | cut -f1)

cd "$scratch"
status=0
"$veldrix" --json archives >"$scratch/objects" 2>"$scratch/errors" || status=$?
lines=$(wc -l <"$scratch/objects")
if [ "$status" -ne 0 ] || [ "$lines" -ne "$count" ] || [ -s "$scratch/errors" ] ||
  grep -q '"error":' "$scratch/objects"; then
  echo "archives.sh: veldrix --json archives: status $status, $lines lines for $count archives" >&2
  head -c 2000 "$scratch/errors" >&2
  exit 1
fi
unzip -p -C 'archives/*.zip' '*.lmp' >"$scratch/extracted"
extracted=$(stat -c %s "$scratch/extracted")

read -r vw uw < <("$scratch/wall_timer" "$runs" "$veldrix" --json archives -- \
  "$(command -v unzip)" -p -C 'archives/*.zip' '*.lmp')
echo "veldrix: $veldrix ($(stat -c %s "$veldrix") bytes), $("$veldrix" --version </dev/null | tr -d '\r')"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(uname -sr)"
echo "date:    $(date -u +%Y-%m-%d), $count archives, $bytes bytes, $extracted bytes of demos, $(stat -c %s "$scratch/objects") bytes of JSON, median of $runs runs each"
echo
echo "| run | veldrix --json | unzip -p | ratio |"
echo "|---|---|---|---|"
awk -v count="$count" -v v="$vw" -v u="$uw" 'BEGIN {
  printf "| %d zipped demos in one folder | %.1f ms | %.1f ms | %.2f |\n", count, v / 1000, u / 1000, v / u }'

# The loop a script runs, one unzip a archive, for scale: PER_ARCHIVE_RUNS runs (3 by default),
# each 10,000 starts of unzip.
per_archive_runs=${PER_ARCHIVE_RUNS:-3}
if [ "$per_archive_runs" -gt 0 ]; then
  read -r vw lw < <("$scratch/wall_timer" "$per_archive_runs" "$veldrix" --json archives -- \
    "$(command -v bash)" -c 'for f in archives/*.zip; do unzip -p "$f" "*.lmp"; done')
  awk -v count="$count" -v v="$vw" -v l="$lw" 'BEGIN {
    printf "| the same, against one unzip -p a archive | %.1f ms | %.1f ms | %.3f |\n", v / 1000, l / 1000, v / l }'
fi

if [ -x /usr/bin/time ]; then
  all_archives=(archives/*.zip)
  mkdir tenth && cp "${all_archives[@]:0:count / 10}" tenth/
  tenth_kb=$(/usr/bin/time -f %M "$veldrix" --json tenth 2>&1 >/dev/null | tail -n 1)
  all_kb=$(/usr/bin/time -f %M "$veldrix" --json archives 2>&1 >/dev/null | tail -n 1)
  echo
  echo "peak resident memory: $tenth_kb KB over $((count / 10)) archives, $all_kb KB over $count"
fi
