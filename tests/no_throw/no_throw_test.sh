#!/usr/bin/env bash
# No ordinary input makes the real binary throw an exception: the usage screen, help, the version,
# a report, a rewrite, the level message, every refusal and every failure end in a value the
# driver prints. Each run below goes under gdb with a catchpoint on the C++ runtime's throw; a run
# that reaches it, or that ends other than as it does outside gdb, fails the test.
#   no_throw_test.sh VELDRIX SOURCE_DIR
# Exits 77 (skipped) where gdb is not installed or cannot trace a program here.
set -euo pipefail
veldrix=$1
source_dir=$2

# gdb's last words on a run: the catchpoint when it was reached, else how the program exited.
# LeakSanitizer cannot work under a tracer: a sanitized build runs without it here.
under_gdb() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    gdb -nx -batch -ex 'catch throw' -ex run --args "$veldrix" "$@" </dev/null 2>&1 |
    grep -E '^Catchpoint [0-9]+ \(exception thrown\)|^\[Inferior 1 \(process [0-9]+\) exited' || true
}

if ! command -v gdb >/dev/null || [ -z "$(under_gdb --version)" ]; then
  echo "SKIP: gdb is not installed (apt-get install gdb) or cannot run a program here"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# The files the runs name: real demos of two formats, a Doom 1.2 header (no viewer to move), a
# WAD, an empty file, a header with no player present, a folder, and a device; zip archives below.
cp "$source_dir/examples/FD1DEMO1.LMP" "$source_dir/tests/formats/fixtures/CL21NOMO.LMP" \
  "$source_dir/tests/formats/fixtures/DOOM12.LMP" .
printf 'IWAD\0\0\0\0\0\0\0\0' >WAD.LMP
: >EMPTY.LMP
printf 'm\2\1\1\0\0\0\0\0\0\0\0\0\200' >NOONE.LMP
mkdir FOLDER.LMP demos
cp FD1DEMO1.LMP demos/
ln -s /dev/null NULL.LMP

# One run a line, its arguments split at blanks; the first line is no argument at all.
runs=(
  ""
  "/?"
  "--help"
  "--version"
  "FD1DEMO1"
  "CL21NOMO.LMP"
  "MISSING"
  "WAD"
  "EMPTY"
  "NOONE -VIEW"
  "FOLDER"
  "NULL"
  "FD1DEMO1 -WARP 5"
  "FD1DEMO1 -VIEW"
  "FD1DEMO1 -WARP 0"
  "FD1DEMO1 -WARP -3"
  "FD1DEMO1 -WARP 40"
  "FD1DEMO1 -WARP %1"
  "FD1DEMO1 -WARP 12"
  "CL21NOMO -WARP 300"
  "DOOM12 -VIEW"
  "--bogus FD1DEMO1"
  "--stats"
  "--stats FD1DEMO1 CL21NOMO"
  "--tics FD1DEMO1"
  "--stats --tics demos MISSING WAD FOLDER"
)

# Zip archives, where zip is installed: one demo inside, one cut before its end record, one whose
# member is encrypted, and a folder of them with one after a program's bytes.
if command -v zip >/dev/null; then
  zip -q GOOD.ZIP FD1DEMO1.LMP
  head -c 100 GOOD.ZIP >CUT.ZIP
  zip -q -P secret LOCKED.ZIP FD1DEMO1.LMP
  mkdir archives
  cp GOOD.ZIP CUT.ZIP LOCKED.ZIP archives/
  { printf '\177ELF\0\0\0\0'; cat GOOD.ZIP; } >archives/SFX.ZIP
  runs+=(
    "GOOD.ZIP"
    "CUT.ZIP"
    "LOCKED.ZIP"
    "GOOD.ZIP -WARP 3"
    "--json GOOD.ZIP CUT.ZIP LOCKED.ZIP"
    "--stats --tics archives"
  )
else
  echo "NOTE: zip is not installed (apt-get install zip): no archive is run"
fi

failures=0
for line in "${runs[@]}"; do
  read -r -a args <<<"$line"  # read -a expands no wildcard: "/?" stays "/?"
  status=0
  "$veldrix" "${args[@]}" </dev/null >/dev/null 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then expected="exited normally"; else expected=$(printf 'exited with code %02o' "$status"); fi
  ended=$(under_gdb "${args[@]}")
  if [[ "$ended" == Catchpoint* ]]; then
    echo "FAIL: veldrix ${line:-(no argument)}: an exception was thrown"
    failures=$((failures + 1))
  elif [[ "$ended" != *"$expected]"* ]]; then
    echo "FAIL: veldrix ${line:-(no argument)}: under gdb it $ended, not $expected as outside it"
    failures=$((failures + 1))
  fi
  # Every run starts from the same files: a rewrite is undone.
  cp "$source_dir/examples/FD1DEMO1.LMP" "$source_dir/tests/formats/fixtures/CL21NOMO.LMP" .
done

if [ "$failures" -gt 0 ]; then
  echo "$failures of ${#runs[@]} runs threw or ended otherwise"
  exit 1
fi
echo "PASS: ${#runs[@]} runs, none threw"
