#!/usr/bin/env bash
# What users run: the second form over folders of realistic demos (bench/make_archive.py: the
# samples and fixtures cut and joined to real lengths, several KB on average, some of tens of
# thousands of tics, a few cut short or damaged), against cat reading the same files.
#
#   bench/archive.sh [VELDRIX_BINARY]      default build/default/veldrix
#
#   COUNTS        the folders' sizes, in demos (default "10000 200000")
#   RUNS          timed runs of each command (default 5); the medians are printed
#   VELDRIX_ARGS  more options for every veldrix run (default none), as "--jobs 1"
#   CAT_JOBS      the cat processes of the parallel read (default nproc)
#   BENCH_DIR     where the folders are made and kept for the next run (default build/bench-archive)
#
# For each folder: veldrix --json and --stats FOLDER, each against one cat after another over
# every file (xargs cat, serial) and --json against cat over CAT_JOBS processes (xargs -P), all
# output on /dev/null, the two of a pair run in turns (bench/wall_timer.c); then the peak resident
# set of --json and --stats (/usr/bin/time -v, or bench/peak_memory.c where GNU time is missing).
# Every veldrix run is first checked to give one JSON object a demo. The folders are made once
# (python3) and kept; the same COUNT always makes the same bytes. It needs gcc and python3; it is
# not a test and CI does not run it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
counts=${COUNTS:-10000 200000}
runs=${RUNS:-5}
read -r -a extra <<<"${VELDRIX_ARGS:-}"
cat_jobs=${CAT_JOBS:-$(nproc)}
bench_dir=${BENCH_DIR:-$repo/build/bench-archive}

if [ ! -x "$veldrix_arg" ]; then
  echo "archive.sh: no veldrix binary at $veldrix_arg" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")
for tool in gcc python3 xargs; do
  command -v "$tool" >/dev/null || { echo "archive.sh: $tool is missing" >&2; exit 1; }
done

mkdir -p "$bench_dir"
gcc -O2 -o "$bench_dir/wall_timer" "$here/wall_timer.c"
gcc -O2 -o "$bench_dir/peak_memory" "$here/peak_memory.c"
xargs=$(command -v xargs)
cat=$(command -v cat)

# The peak resident set in KiB of a command, output and errors on /dev/null.
peak_memory() {
  if [ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1; then
    /usr/bin/time -v -o "$bench_dir/time.out" "$@" >/dev/null 2>&1 </dev/null || true
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$bench_dir/time.out"
  else
    "$bench_dir/peak_memory" "$@" | cut -d' ' -f1
  fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf "%.1f ms", a / 1000 }'; }

echo "veldrix: $veldrix ($(stat -c %s "$veldrix") bytes), $("$veldrix" --version </dev/null | tr -d '\r')"
echo "options: ${extra[*]:-(none)}; parallel cat: $cat_jobs processes"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(uname -sr)"
echo "date:    $(date -u +%Y-%m-%d), wall time: median of $runs runs each, in turns"

rows=()
memory=()
for count in $counts; do
  folder=$bench_dir/archive-$count
  if [ ! -f "$folder/list" ]; then
    rm -rf "$folder"
    python3 "$here/make_archive.py" "$veldrix" "$count" "$folder"
  fi
  cd "$folder"
  bytes=$(du -sb --apparent-size demos | cut -f1)
  for option in --json --stats; do
    status=0
    "$veldrix" "$option" "${extra[@]}" demos >"$bench_dir/out" 2>/dev/null </dev/null || status=$?
    if [ "$option" = --json ]; then
      lines=$(wc -l <"$bench_dir/out")
      if [ "$lines" -ne "$count" ]; then
        echo "archive.sh: veldrix --json on $count demos: $lines lines, status $status" >&2
        exit 1
      fi
    fi
  done
  # Warm the cache the same for both.
  "$xargs" -a list "$cat" >/dev/null
  serial=("$xargs" -a list "$cat")
  parallel=("$xargs" -a list -P "$cat_jobs" -n 500 "$cat")
  for option in --json --stats; do
    read -r vw cw < <("$bench_dir/wall_timer" "$runs" "$veldrix" "$option" "${extra[@]}" demos -- \
      "${serial[@]}")
    rows+=("| $option | $count | $bytes | $(ms "$vw") | $(ms "$cw") | serial | $(ratio "$vw" "$cw") |")
  done
  read -r vw cw < <("$bench_dir/wall_timer" "$runs" "$veldrix" --json "${extra[@]}" demos -- \
    "${parallel[@]}")
  rows+=("| --json | $count | $bytes | $(ms "$vw") | $(ms "$cw") | $cat_jobs processes | $(ratio "$vw" "$cw") |")
  for option in --json --stats; do
    memory+=("| $option | $count | $(peak_memory "$veldrix" "$option" "${extra[@]}" demos) KiB |")
  done
  cd - >/dev/null
done

echo
echo "| veldrix | demos | bytes | veldrix | cat | cat over | ratio |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "| veldrix | demos | peak resident set |"
echo "|---|---|---|"
printf '%s\n' "${memory[@]}"
