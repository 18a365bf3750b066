#!/usr/bin/env bash
# Start-up cost of veldrix beside a minimal static C program that makes only the system calls a
# report needs (bench/minimal_report.c). For the bundled FD1DEMO1.LMP, a 14-byte one-player demo, a
# 5 GiB sparse demo and one demo of each other family (tests/formats/fixtures), it measures both
# programs side by side:
#   instructions  callgrind's "Collected" total (repeatable from run to run)
#   syscalls      strace -f -c, every call of the process from execve to exit
#   wall          median over RUNS runs of each, the two programs taking turns (bench/wall_timer.c)
#   peak RSS      /usr/bin/time -f %M, the largest of 20 runs, in KiB
# and prints the ratio veldrix / minimal with the goals: at most 1.5 times the instructions and the
# system calls, peak resident memory below 1 MiB.
#
#   bench/run.sh [VELDRIX_BINARY]      default build/default/veldrix; RUNS=200 by default
#
# BENCH_ENV=inherit runs the programs with the caller's environment instead of the small fixed one;
# the C library's start-up then reads every variable, which adds the same cost to both (about 500
# instructions a variable).
#
# Every program runs with input, output and errors on /dev/null and with a two-variable
# environment, so the figures depend neither on a terminal nor on the caller's environment (the C
# library's start-up reads every variable).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
veldrix_arg=${1:-$repo/build/default/veldrix}
runs=${RUNS:-200}

if [ ! -x "$veldrix_arg" ]; then
  echo "run.sh: no veldrix binary at $veldrix_arg (build it: cmake --preset default && cmake --build --preset default)" >&2
  exit 1
fi
veldrix=$(realpath "$veldrix_arg")

missing=()
command -v gcc >/dev/null || missing+=(gcc)
[ -f /usr/lib/x86_64-linux-gnu/libc.a ] || [ -n "$(gcc -print-file-name=libc.a 2>/dev/null | grep /)" ] || missing+=(libc6-dev)
command -v valgrind >/dev/null || missing+=(valgrind)
command -v strace >/dev/null || missing+=(strace)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "run.sh: installing ${missing[*]}" >&2
  apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

gcc -O2 -static -o "$scratch/minimal_report" "$here/minimal_report.c"
gcc -O2 -o "$scratch/wall_timer" "$here/wall_timer.c"
minimal="$scratch/minimal_report"

cd "$scratch"
cp "$repo/examples/FD1DEMO1.LMP" FD1DEMO1.LMP
# Version 109, skill byte 3, episode 1, map 4, player 0 present, then the end marker.
one_player_header='\155\003\001\004\000\000\000\000\000\001\000\000\000'
printf "$one_player_header\200" >TINY.LMP
printf "$one_player_header" >HUGE.LMP
truncate -s 5G HUGE.LMP
inputs=(FD1DEMO1.LMP TINY.LMP HUGE.LMP)
# One demo of each other family, from the format fixtures: Doom 1.2, 1.6, longtics, Boom 2.00 and
# 2.02, MBF, LxDoom, PrBoom+, MBF21, and the DSDA and UMAPINFO prefixes.
family_demos=(DOOM12.LMP CL1.LMP LONGTICS.LMP BOOM200.LMP CL9.LMP CL11NET.LMP LXDOOM.LMP CL17.LMP
  CL21NOMO.LMP DSDA.LMP UMAPINFO.LMP)
for demo in "${family_demos[@]}"; do cp "$repo/tests/formats/fixtures/$demo" "$demo"; done

# The minimal program prints the same bytes as veldrix, so the two do the same work. It reads
# every demo as a 13-byte header: for the other families it stands for the system calls only.
for input in "${inputs[@]}"; do
  "$veldrix" "$input" </dev/null >veldrix.out 2>/dev/null || true
  "$minimal" "$input" </dev/null >minimal.out 2>/dev/null || true
  cmp -s veldrix.out minimal.out || echo "run.sh: note: the two reports on $input differ" >&2
done
inputs+=("${family_demos[@]}")

if [ "${BENCH_ENV:-}" = inherit ]; then
  quiet_env=(env)
else
  quiet_env=(env -i PATH=/usr/bin:/bin LC_ALL=C)
fi

instructions() {
  "${quiet_env[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file=callgrind.log \
    "$@" </dev/null >/dev/null 2>&1 || true
  awk '/Collected :/ { print $NF }' callgrind.log
}

system_calls() {
  "${quiet_env[@]}" strace -f -c -o strace.log "$@" </dev/null >/dev/null 2>&1 || true
  awk '$NF == "total" { print $4 }' strace.log
}

peak_resident_kib() {
  local peak=0 kib
  for _ in $(seq 20); do
    "${quiet_env[@]}" /usr/bin/time -f %M -o time.log "$@" </dev/null >/dev/null 2>&1 || true
    kib=$(tail -n 1 time.log)
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$peak"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

verdict() {  # verdict RATIO LIMIT
  awk -v r="$1" -v limit="$2" 'BEGIN { print (r <= limit ? "ok" : "MISSED") }'
}

echo "veldrix: $veldrix ($(stat -c %s "$veldrix") bytes)"
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(uname -sr)"
echo "date:    $(date -u +%Y-%m-%d), wall time over $runs runs each, environment: ${quiet_env[*]}"
echo
printf '%-13s %-18s %12s %12s %7s  %s\n' input measure veldrix minimal ratio goal
for input in "${inputs[@]}"; do
  v=$(instructions "$veldrix" "$input")
  m=$(instructions "$minimal" "$input")
  r=$(ratio "$v" "$m")
  printf '%-13s %-18s %12s %12s %7s  %s\n' "$input" instructions "$v" "$m" "$r" \
    "<= 1.5 $(verdict "$r" 1.5)"

  v=$(system_calls "$veldrix" "$input")
  m=$(system_calls "$minimal" "$input")
  r=$(ratio "$v" "$m")
  printf '%-13s %-18s %12s %12s %7s  %s\n' "" "system calls" "$v" "$m" "$r" \
    "<= 1.5 $(verdict "$r" 1.5)"

  read -r v m < <("${quiet_env[@]}" "$scratch/wall_timer" "$runs" "$veldrix" "$input" -- "$minimal" "$input")
  printf '%-13s %-18s %12s %12s %7s\n' "" "wall median (us)" "$v" "$m" "$(ratio "$v" "$m")"

  v=$(peak_resident_kib "$veldrix" "$input")
  m=$(peak_resident_kib "$minimal" "$input")
  printf '%-13s %-18s %12s %12s %7s  %s\n' "" "peak RSS (KiB)" "$v" "$m" "$(ratio "$v" "$m")" \
    "veldrix < 1024 $(verdict "$v" 1023)"
done
