#!/usr/bin/env bash
# The second form's cost beside reading the same bytes. Each path of the table below runs
# `veldrix OPTION FILES` and `cat FILES` in turn (bench/wall_timer.c: the median wall time of RUNS
# runs of each, output and errors on /dev/null) and prints a table: path | bytes read | veldrix |
# cat | ratio (veldrix / cat). Then the peak memory of --stats (/usr/bin/time -v, the maximum
# resident set) on demos of 1 MB and 100 MB made the same way: it must not grow with the length.
#
#   bench/stats.sh [VELDRIX_BINARY]      default build/default/veldrix; RUNS=200 by default
#
# The demos are built in a scratch folder from real ones, by repeating their records:
#   PLAIN.LMP    FD1DEMO1's 1,531 records (a person's play, Doom 1.9) to 63,000 tics (30 minutes),
#                then the end marker; no footer, so no signature to check
#   SIGNED.LMP   LONGTURN's 159 records (longtics, dsda-doom) to 63,000 tics, then its marker and
#                its footer, whose FEATURES signature is checked (and found invalid)
#   many/        1,000 demos: the fixtures and samples (48 files) copied in turn
# Every veldrix run is first checked to end with status 0 and to report the tics it must.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
runs=${RUNS:-200}

if [ ! -x "$veldrix_arg" ]; then
  echo "stats.sh: no veldrix binary at $veldrix_arg (build it: cmake --preset default && cmake --build --preset default)" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")
for tool in gcc python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "stats.sh: $tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gcc -O2 -o "$scratch/wall_timer" "$here/wall_timer.c"

python3 - "$repo" "$scratch" <<'EOF'
import pathlib, shutil, sys

repo, scratch = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
fixtures = repo / "tests" / "stats" / "fixtures"


def repeated(source, header_size, record_size, marker, tics):
    """The header, the records before the marker repeated to tics, and what follows the marker."""
    data = source.read_bytes()
    records = data[header_size:marker]
    body = (records * (tics * record_size // len(records) + 1))[: tics * record_size]
    return data[:header_size] + body + data[marker:]


plain = repo / "examples" / "FD1DEMO1.LMP"
signed = fixtures / "LONGTURN.LMP"
plain_marker = 13 + 1531 * 4
signed_marker = 13 + 159 * 5
(scratch / "PLAIN.LMP").write_bytes(repeated(plain, 13, 4, plain_marker, 63000))
(scratch / "SIGNED.LMP").write_bytes(repeated(signed, 13, 5, signed_marker, 63000))
for name, source, size, marker in (("PLAIN", plain, 4, plain_marker),
                                   ("SIGNED", signed, 5, signed_marker)):
    for megabytes in (1, 100):
        demo = repeated(source, 13, size, marker, megabytes * 1000000 // size)
        (scratch / f"{name}{megabytes}MB.LMP").write_bytes(demo)

demos = sorted(list(fixtures.glob("*.LMP")) + list((repo / "tests" / "formats" / "fixtures").glob("*.LMP")) +
               list((repo / "examples").glob("*.LMP")))
(scratch / "many").mkdir()
for i in range(1000):
    shutil.copyfile(demos[i % len(demos)], scratch / "many" / f"D{i:04d}.LMP")
EOF

cd "$scratch"
many=(many/*.LMP)

# The paths, one a line: the name in the table | the option | the files (a folder for veldrix,
# its demo files for cat) | what the output must hold.
paths=(
  "--stats, 30-minute demo, no signature (PLAIN)|--stats|PLAIN.LMP|Tics        : 63000"
  "--stats, 30-minute demo with a signature to check (SIGNED)|--stats|SIGNED.LMP|Signature   : invalid"
  "--stats, folder of 1,000 demos|--stats|many|Signature   : valid"
  "--tics, 30-minute demo (PLAIN)|--tics|PLAIN.LMP| 63000 1 "
)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "veldrix: $veldrix ($(stat -c %s "$veldrix") bytes), $("$veldrix" --version </dev/null | tr -d '\r')"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(uname -sr)"
echo "date:    $(date -u +%Y-%m-%d), wall time: median of $runs runs each"
echo
echo "| path | bytes read | veldrix | cat | ratio |"
echo "|---|---|---|---|---|"
for line in "${paths[@]}"; do
  IFS='|' read -r label option target must <<<"$line"
  if [ -d "$target" ]; then files=("${many[@]}"); else files=("$target"); fi
  status=0
  "$veldrix" "$option" "$target" </dev/null >"$scratch/out" 2>/dev/null || status=$?
  if [ "$status" -ne 0 ] || ! grep -qF -- "$must" "$scratch/out"; then
    echo "stats.sh: $label: status $status, or no \"$must\" in the output" >&2
    exit 1
  fi
  bytes=$(cat "${files[@]}" | wc -c)
  read -r vw cw < <("$scratch/wall_timer" "$runs" "$veldrix" "$option" "$target" -- \
    "$(command -v cat)" "${files[@]}")
  printf '| %s | %s | %s µs | %s µs | %s |\n' "$label" "$bytes" "$vw" "$cw" "$(ratio "$vw" "$cw")"
done

echo
echo "| --stats on | bytes | peak resident set |"
echo "|---|---|---|"
for demo in PLAIN1MB PLAIN100MB SIGNED1MB SIGNED100MB; do
  rss=$(/usr/bin/time -v "$veldrix" --stats "$demo.LMP" 2>&1 >/dev/null </dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }')
  printf '| %s | %s | %s KiB |\n' "$demo.LMP" "$(stat -c %s "$demo.LMP")" "$rss"
done
