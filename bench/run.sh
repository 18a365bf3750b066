#!/usr/bin/env bash
# The cost of each path through veldrix beside a minimal static C program of its own that makes
# only the system calls that path needs and prints the same bytes (bench/minimal/). For every path
# of the table below it first checks that the two programs agree (standard output and standard
# error compared with cmp, the exit status, and the demo file as each left it), and only then
# measures both:
#   instructions  callgrind's "Collected" total for one run (repeatable from run to run)
#   wall          the median over RUNS runs of each, the two programs taking turns in one loop
#                 (bench/wall_timer.c)
# and prints a table: path | veldrix instructions | C instructions | ratio | wall ratio, the ratios
# being veldrix / C.
#
#   bench/run.sh [VELDRIX_BINARY]      default build/default/veldrix; RUNS=500 by default
#
# Every run gets input, output and errors on /dev/null (files for the check), starts in a scratch
# folder from a fresh copy of its path's demo, and has a two-variable environment, so the figures
# depend neither on a terminal nor on the caller's environment (the C library's start-up reads
# every variable: about 500 instructions each). BENCH_ENV=inherit keeps the caller's environment.
# Both programs run from copies in the scratch folder, written the same way (see below).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
runs=${RUNS:-500}

# The paths, one a line: the name in the table | the minimal program (bench/minimal/NAME.c) | the
# demo copied fresh into the scratch folder before every run, as SOURCE:NAME, or "-" for none | the
# arguments both programs get. A new path (a --json report, say) is one more line here and one
# more program in bench/minimal/. The second form is here on one small demo (--stats and --json on
# WOOFFOOT); how its cost grows with the demos is measured against reading the same bytes instead:
# bench/stats.sh.
paths=(
  "report, Doom 1.9 demo (FD1DEMO1)|report_vanilla|examples/FD1DEMO1.LMP:FD1DEMO1.LMP|FD1DEMO1.LMP"
  "report, MBF21 demo with a dsda-doom footer (CL21NOMO)|report_mbf21|tests/formats/fixtures/CL21NOMO.LMP:CL21NOMO.LMP|CL21NOMO.LMP"
  "--stats, MBF21 demo with a Woof footer, no signature (WOOFFOOT)|stats_mbf21|tests/formats/fixtures/WOOFFOOT.LMP:WOOFFOOT.LMP|--stats WOOFFOOT.LMP"
  "--json, the same demo (WOOFFOOT)|json_mbf21|tests/formats/fixtures/WOOFFOOT.LMP:WOOFFOOT.LMP|--json WOOFFOOT.LMP"
  "-WARP 5 on a fresh copy of FD1DEMO1|warp|examples/FD1DEMO1.LMP:FD1DEMO1.LMP|FD1DEMO1 -WARP 5"
  "usage screen, no argument|usage|-|"
  "usage screen, /?|usage|-|/?"
  "missing file: diagnostic, trap, usage screen|missing_file|-|MISSING"
)

if [ ! -x "$veldrix_arg" ]; then
  echo "run.sh: no veldrix binary at $veldrix_arg (build it: cmake --preset default && cmake --build --preset default)" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")

missing=()
command -v gcc >/dev/null || missing+=(gcc)
[ -f /usr/lib/x86_64-linux-gnu/libc.a ] || [ -n "$(gcc -print-file-name=libc.a 2>/dev/null | grep /)" ] || missing+=(libc6-dev)
command -v valgrind >/dev/null || missing+=(valgrind)
if [ ${#missing[@]} -gt 0 ]; then
  echo "run.sh: installing ${missing[*]}" >&2
  apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/run" "$scratch/check"

# The minimal programs print the version veldrix prints ("VELDRIX v" and the version).
version_text=$("$veldrix" --version </dev/null | tr -d '\r')
for source in "$here"/minimal/*.c; do
  gcc -O2 -static -DVELDRIX_VERSION_TEXT="\"$version_text\"" -o "$scratch/bin/$(basename "$source" .c)" \
    "$source"
done
gcc -O2 -o "$scratch/wall_timer" "$here/wall_timer.c"

# Every program measured runs from a copy in the scratch folder that cp wrote whole. A binary just
# written by the linker starts some 30 to 50 µs slower than the same bytes copied, about in
# proportion to its size, as long as the page cache keeps it as the linker wrote it (seen on
# Linux 7.3, ext4): timing a fresh build beside fresh copies, or the reverse, would measure how
# each file was written rather than what it does.
cp "$veldrix" "$scratch/bin/veldrix"
for program in "$scratch"/bin/*; do
  [ "$program" = "$scratch/bin/veldrix" ] && continue
  cp "$program" "$program.copy" && mv "$program.copy" "$program"
done
built_veldrix=$veldrix
veldrix=$scratch/bin/veldrix

if [ "${BENCH_ENV:-}" = inherit ]; then
  quiet_env=(env)
else
  quiet_env=(env -i)
fi

# The fields of one line of the table, into: label program demo_source demo_name args (an array).
read_path() {
  local demo
  IFS='|' read -r label program demo arguments <<<"$1"
  read -r -a args <<<"$arguments"  # read -a expands no wildcard: "/?" stays "/?"
  if [ "$demo" = - ]; then
    demo_source="" demo_name=""
  else
    demo_source=$repo/${demo%%:*} demo_name=${demo#*:}
  fi
}

fresh_demo() {  # fresh_demo FOLDER
  [ -z "$demo_source" ] || cp "$demo_source" "$1/$demo_name"
}

# Runs one program on a fresh demo in the check folder; leaves NAME.out, NAME.err, NAME.status
# and NAME.demo (the demo as the run left it).
check_run() {  # check_run NAME PROGRAM
  local status=0
  fresh_demo "$scratch/check"
  (cd "$scratch/check" && "${quiet_env[@]}" "$2" "${args[@]}" </dev/null >"../$1.out" 2>"../$1.err") ||
    status=$?
  echo "$status" >"$scratch/$1.status"
  if [ -n "$demo_name" ]; then cp "$scratch/check/$demo_name" "$scratch/$1.demo"; else : >"$scratch/$1.demo"; fi
}

instructions() {  # instructions PROGRAM
  fresh_demo "$scratch/run"
  (cd "$scratch/run" && "${quiet_env[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --log-file="$scratch/callgrind.log" "$1" "${args[@]}" </dev/null >/dev/null 2>&1) || true
  awk '/Collected :/ { print $NF }' "$scratch/callgrind.log"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Nothing is measured before every path's two programs are seen to do the same.
for line in "${paths[@]}"; do
  read_path "$line"
  check_run veldrix "$veldrix"
  check_run minimal "$scratch/bin/$program"
  for part in out err status demo; do
    if ! cmp -s "$scratch/veldrix.$part" "$scratch/minimal.$part"; then
      echo "run.sh: $label: veldrix and bench/minimal/$program.c differ in their $part:" >&2
      diff <(od -c "$scratch/veldrix.$part") <(od -c "$scratch/minimal.$part") | head -n 20 >&2 || true
      exit 1
    fi
  done
done

echo "veldrix: $built_veldrix ($(stat -c %s "$veldrix") bytes), $version_text"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(uname -sr)"
echo "date:    $(date -u +%Y-%m-%d), wall time: median of $runs runs each, environment: ${quiet_env[*]}"
echo
echo "| path | veldrix instructions | C instructions | ratio | wall ratio | wall median, veldrix / C |"
echo "|---|---|---|---|---|---|"
for line in "${paths[@]}"; do
  read_path "$line"
  v=$(instructions "$veldrix")
  m=$(instructions "$scratch/bin/$program")
  fresh=()
  [ -z "$demo_source" ] || fresh=(--fresh "$demo_source" "$scratch/run/$demo_name")
  read -r vw mw < <(cd "$scratch/run" && "${quiet_env[@]}" "$scratch/wall_timer" "$runs" "${fresh[@]}" \
    "$veldrix" "${args[@]}" -- "$scratch/bin/$program" "${args[@]}")
  printf '| %s | %s | %s | %s | %s | %s / %s µs |\n' "$label" "$v" "$m" "$(ratio "$v" "$m")" \
    "$(ratio "$vw" "$mw")" "$vw" "$mw"
done
