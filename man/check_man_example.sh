#!/usr/bin/env bash
# The man page's examples of the first form show what veldrix really prints: every example that
# starts "$ veldrix fd1demo1", as groff renders it, is compared with the binary's output in a
# folder holding a fresh copy of the sample demo (carriage returns and trailing blanks dropped,
# since a rendered page has neither). The plain report must be among them.
#   check_man_example.sh VELDRIX PAGE SAMPLE_DEMO
set -euo pipefail
veldrix=$(realpath "$1")
page=$2
sample=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each example into a file of its own, its command line first.
groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  awk -v out="$scratch/example" '
    !started && match($0, /^ *\$ veldrix fd1demo1/) {
      started = 1; indent = index($0, "$") - 1; file = out "." ++count
    }
    started && $0 == "" { started = 0; close(file); next }
    started { print substr($0, indent + 1) >file }'

examples=("$scratch"/example.*)
[ -f "${examples[0]}" ] || { echo "no example '\$ veldrix fd1demo1' in $page"; exit 1; }
grep -qx '\$ veldrix fd1demo1' "${examples[@]}" ||
  { echo "no example of the plain report '\$ veldrix fd1demo1' in $page"; exit 1; }

failed=0
for example in "${examples[@]}"; do
  command=$(head -n 1 "$example")
  read -r -a arguments <<<"${command#\$ veldrix }"
  rm -rf "$scratch/run" && mkdir "$scratch/run"
  cp "$sample" "$scratch/run/FD1DEMO1.LMP"
  (cd "$scratch/run" && "$veldrix" "${arguments[@]}" </dev/null) | tr -d '\r' | sed 's/ *$//' \
    >"$scratch/output"
  if tail -n +2 "$example" | diff -u - "$scratch/output"; then
    echo "the man page's example is what veldrix prints: $command"
  else
    echo "FAIL: the man page's example is not what veldrix prints (- page, + output): $command"
    failed=1
  fi
done
exit $failed
