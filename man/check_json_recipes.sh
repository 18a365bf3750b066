#!/usr/bin/env bash
# The man page's recipes for --json work as printed: every example line "$ veldrix --json demos |
# ...", as groff renders it, is run by bash in a folder whose demos/ holds the input-statistics
# fixtures and an empty file (which no demo is), with this veldrix first on the path. Each must
# end with status 0 and print something. A recipe that needs jq is left out, saying so, where jq
# is not installed; the one that needs only python3 always runs.
#   check_json_recipes.sh VELDRIX PAGE FIXTURES
set -euo pipefail
veldrix=$(realpath "$1")
page=$2
fixtures=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/demos"
ln -s "$veldrix" "$scratch/bin/veldrix"
cp "$fixtures"/*.LMP "$scratch/demos/"
: >"$scratch/demos/EMPTY.LMP"

mapfile -t recipes < <(groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  sed -n 's/^ *\$ \(veldrix --json demos | .*\)$/\1/p')
[ ${#recipes[@]} -gt 0 ] || { echo "FAIL: no '\$ veldrix --json demos | ...' recipe in $page"; exit 1; }
grep -q "json.tool --json-lines" <(printf '%s\n' "${recipes[@]}") ||
  { echo "FAIL: no recipe for a machine without jq (python3 -m json.tool --json-lines)"; exit 1; }

failed=0
for recipe in "${recipes[@]}"; do
  if [[ "$recipe" == *"| jq "* ]] && ! command -v jq >/dev/null; then
    echo "jq is not installed: not run: $recipe"
    continue
  fi
  status=0
  (cd "$scratch" && PATH="$scratch/bin:$PATH" bash -c "$recipe" </dev/null >"$scratch/output" \
    2>"$scratch/errors") || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$scratch/output" ]; then
    echo "FAIL: status $status, $(wc -l <"$scratch/output") lines: $recipe"
    cat "$scratch/errors"
    failed=1
  else
    echo "$(wc -l <"$scratch/output") lines: $recipe"
  fi
done
exit $failed
