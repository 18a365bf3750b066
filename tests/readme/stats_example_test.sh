#!/usr/bin/env bash
# The --stats examples of the README and the man page are what veldrix prints. Each example is a
# command line "$ veldrix --stats ..." followed by lines of its output, where a line "..." stands
# for one or more lines left out; every other line must be the output's, in order (carriage
# returns and trailing blanks dropped on both sides, since a rendered page has neither).
#   - the README's: the fenced block that starts with the command, run from the top of the source
#     tree;
#   - the man page's, as groff renders it: from the command to the line "Use /? for a list of
#     Command-Line options", run in a folder holding a copy of the fixture the command names.
#   stats_example_test.sh VELDRIX SOURCE_DIR PAGE
set -euo pipefail
veldrix=$(realpath "$1")
source_dir=$2
page=$3
fixtures=$source_dir/tests/stats/fixtures

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The sample lines of $1 against the output in $2; says why on a mismatch.
matches() {
  awk 'FNR == NR { sample[++lines] = $0; next }
       { output[++outputs] = $0 }
       END {
         at = 1; anchored = 1
         for (i = 1; i <= lines;) {
           if (sample[i] == "...") { anchored = 0; i++; continue }
           for (j = i; j <= lines && sample[j] != "..."; j++) {}
           found = 0
           for (p = at; p + (j - i) - 1 <= outputs; p++) {
             same = 1
             for (k = 0; k < j - i; k++) if (output[p + k] != sample[i + k]) { same = 0; break }
             if (same) { found = 1; break }
             if (anchored) break
           }
           if (!found) { print "no such lines in the output, in order, from: " sample[i]; exit 1 }
           at = p + (j - i); i = j; anchored = 1
         }
         if (sample[lines] != "..." && at != outputs + 1) {
           print "the output goes on after the last line: " output[at]; exit 1
         }
       }' "$1" "$2"
}

# check NAME SAMPLE DIRECTORY: runs the sample's command in DIRECTORY and compares.
check() {
  local name=$1 sample=$2 directory=$3 command arguments
  command=$(head -n 1 "$sample")
  if [[ "$command" != "\$ veldrix --stats "* ]]; then
    echo "FAIL: $name: no \"\$ veldrix --stats\" example"
    return 1
  fi
  read -r -a arguments <<<"${command#\$ veldrix }"
  tail -n +2 "$sample" | sed 's/ *$//' >"$scratch/lines"
  (cd "$directory" && "$veldrix" "${arguments[@]}" </dev/null) | tr -d '\r' | sed 's/ *$//' \
    >"$scratch/output"
  if ! matches "$scratch/lines" "$scratch/output"; then
    echo "FAIL: $name's --stats example is not what veldrix prints"
    return 1
  fi
  echo "$name's --stats example is what veldrix prints"
}

awk '/^```$/ && started { exit }
     /^\$ veldrix --stats / { started = 1 }
     started' "$source_dir/README.md" >"$scratch/readme"
check README "$scratch/readme" "$source_dir"

groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  awk '!started && index($0, "$ veldrix --stats ") { started = 1; indent = index($0, "$") - 1 }
       started { print substr($0, indent + 1) }
       started && /Use \/\? for a list of Command-Line options/ { exit }' >"$scratch/page"
# The man page's example runs where its demo is, named as its command names it.
mkdir "$scratch/run"
for fixture in "$fixtures"/*.LMP; do cp "$fixture" "$scratch/run/"; done
check "the man page" "$scratch/page" "$scratch/run"
