#!/usr/bin/env bash
# The README's sample report is what the README's first command prints: that command's last part
# (the run after the build) is run from the top of the source tree with the binary under test, and
# its output, carriage returns dropped, must be the sample's lines, trailing blanks included.
#   readme_example_test.sh VELDRIX SOURCE_DIR
set -euo pipefail
veldrix=$1
source_dir=$2
readme=$source_dir/README.md

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

first=$(awk '/^```sh$/ { getline; print; exit }' "$readme")
run=${first##*&& }
if [[ "$run" != build/default/veldrix\ * ]]; then
  echo "FAIL: the README's first command does not end in a run of build/default/veldrix: $first"
  exit 1
fi
run="$(printf %q "$veldrix")${run#build/default/veldrix}"

awk '/^What the report shows/ { found = 1; next }
     found && /^```$/ { if (++fences == 2) exit; next }
     found && fences == 1' "$readme" >"$scratch/sample"
[ -s "$scratch/sample" ] || { echo "FAIL: no sample report after 'What the report shows'"; exit 1; }

(cd "$source_dir" && bash -c "$run" </dev/null) | tr -d '\r' >"$scratch/output"
if ! diff -u "$scratch/sample" "$scratch/output"; then
  echo "FAIL: the README's sample report is not what its first command prints (- README, + output)"
  exit 1
fi
echo "the README's sample report is what its first command prints"
