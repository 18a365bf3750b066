#!/usr/bin/env bash
# The tic loop's cost in instructions: callgrind's count of one run of veldrix --stats, --json and
# --tics on a 30-minute demo, in an empty environment (env -i), divided by its tics (or, for
# --tics, its lines), with the same on a demo of one tic beside it for what a run costs besides
# its records. Instruction counts are the same from run to run, unlike wall time.
#
#   bench/tic_cost.sh [VELDRIX_BINARY]      default build/default/veldrix
#
# The demos are made from real play: LONG.LMP is FD1DEMO1's 1,531 records (a person's play,
# Doom 1.9) repeated to 63,000 tics (30 minutes at 35 a second) and its end marker; SHORT.LMP
# holds its first tic alone. It needs valgrind and python3; it is not a test and CI does not run
# it. The goal is 100 instructions a tic at most for --stats.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
tics=63000

if [ ! -x "$veldrix_arg" ]; then
  echo "tic_cost.sh: no veldrix binary at $veldrix_arg" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")
for tool in valgrind python3; do
  command -v "$tool" >/dev/null || { echo "tic_cost.sh: $tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 - "$repo/examples/FD1DEMO1.LMP" "$scratch" "$tics" <<'EOF'
import pathlib, sys

source, scratch, tics = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
data = source.read_bytes()
header, marker = 13, 13 + 1531 * 4
records = data[header:marker]
body = (records * (tics * 4 // len(records) + 1))[: tics * 4]
(scratch / "LONG.LMP").write_bytes(data[:header] + body + data[marker:])
(scratch / "SHORT.LMP").write_bytes(data[:header] + records[:4] + data[marker:])
EOF

# callgrind's total for one run of veldrix with the arguments, from the scratch folder.
instructions() {
  (cd "$scratch" && env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --log-file="$scratch/callgrind.log" "$veldrix" "$@" </dev/null >/dev/null 2>&1) || true
  awk '/Collected :/ { print $NF }' "$scratch/callgrind.log"
}

echo "veldrix: $veldrix ($(stat -c %s "$veldrix") bytes), $("$veldrix" --version </dev/null | tr -d '\r')"
echo "demo:    FD1DEMO1's records to $tics tics ($(stat -c %s "$scratch/LONG.LMP") bytes)"
echo
echo "| run | instructions, $tics tics | instructions, 1 tic | per tic | per tic, the run's own cost taken out |"
echo "|---|---|---|---|---|"
for option in --stats --json --tics; do
  long=$(instructions "$option" LONG.LMP)
  short=$(instructions "$option" SHORT.LMP)
  awk -v o="$option" -v l="$long" -v s="$short" -v t="$tics" 'BEGIN {
    printf "| %s | %\047d | %\047d | %.1f | %.1f |\n", o, l, s, l / t, (l - s) / (t - 1) }'
done
