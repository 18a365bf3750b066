#!/usr/bin/env bash
# The man page's first example shows what veldrix really prints: the example as groff renders it
# is compared with the binary's output on a copy of the sample demo (carriage returns and trailing
# blanks dropped, since a rendered page has neither).
#   check_man_example.sh VELDRIX PAGE SAMPLE_DEMO
set -euo pipefail
veldrix=$1
page=$2
sample=$3
command="veldrix fd1demo1"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  awk -v prompt="\$ $command" '
    !started && index($0, prompt) { started = 1; indent = index($0, "$") - 1; next }
    started && $0 == "" { exit }
    started { print substr($0, indent + 1) }' >"$scratch/example"
[ -s "$scratch/example" ] || { echo "no example '\$ $command' in $page"; exit 1; }

cp "$sample" "$scratch/FD1DEMO1.LMP"
(cd "$scratch" && "$veldrix" fd1demo1 </dev/null) | tr -d '\r' | sed 's/ *$//' \
  >"$scratch/output"
diff -u "$scratch/example" "$scratch/output"
