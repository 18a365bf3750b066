#!/usr/bin/env bash
# The engine as referee: dsda-doom plays every fixture of fixtures/engine_values.tsv, a copy that
# veldrix moved to another map (-WARP) and, where the header has a viewing player, a copy whose view
# veldrix moved on (-VIEW). Each must play without error, and the engine's tic count, episode and
# map must be what veldrix's report says of that same file.
#
#   engine_test.sh VELDRIX_BINARY FIXTURE_FOLDER
#
# VELDRIX_UNDER_TEST, when set, is the command that runs veldrix (as for the end-to-end tests).
# Exits 77 (skipped) when /usr/games/dsda-doom or the Freedoom IWADs are not installed.
set -uo pipefail

engine=/usr/games/dsda-doom
fixtures=$(cd "$2" && pwd)
read -ra veldrix <<<"${VELDRIX_UNDER_TEST:-$1}"
[ -e "${veldrix[0]}" ] && veldrix[0]=$(realpath "${veldrix[0]}")

if [ ! -x "$engine" ]; then
  echo "SKIPPED: $engine is not installed (apt-get install dsda-doom freedoom)"
  exit 77
fi
for iwad in freedoom1.wad freedoom2.wad; do
  if [ ! -f "/usr/share/games/doom/$iwad" ]; then
    echo "SKIPPED: /usr/share/games/doom/$iwad is not installed (apt-get install freedoom)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# veldrix ARGS... in the scratch folder; its report (CR LF ends dropped) in $report.
run_veldrix() {
  local status
  (cd "$scratch" && timeout 10 "${veldrix[@]}" "$@" </dev/null >"$scratch/report" 2>/dev/null)
  status=$?
  report=$(tr -d '\r' <"$scratch/report")
  return "$status"
}

# play FILE IWAD: the engine plays FILE; what it said in $engine_tics, $engine_episode, $engine_map.
play() {
  local file=$1 iwad=$2 log status movie
  rm -f "$scratch/${file%.LMP}.txt"
  (cd "$scratch" && HOME="$scratch/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 30 "$engine" -iwad "$iwad" -fastdemo "$file" -nodraw -nosound -nomusic \
    -export_text_file </dev/null >"$scratch/engine.log" 2>&1)
  status=$?
  log=$(cat "$scratch/engine.log")
  engine_tics=$(sed -n 's/^Timed \([0-9]*\) gametics.*/\1/p' <<<"$log")
  movie=$(sed -n 's/^Movie: *\([^ ]*\).*/\1/p' "$scratch/${file%.LMP}.txt" 2>/dev/null)
  if [[ $movie =~ ^E([0-9])M([0-9])$ ]]; then
    engine_episode=${BASH_REMATCH[1]} engine_map=${BASH_REMATCH[2]}
  elif [[ $movie =~ ^MAP([0-9]+)$ ]]; then
    engine_episode=1 engine_map=$((10#${BASH_REMATCH[1]}))
  else
    engine_episode='' engine_map=''
  fi
  if [ "$status" -ne 0 ] || [ -z "$engine_tics" ] || grep -q 'crashed' <<<"$log"; then
    fail "$file: the engine did not play it (status $status): $(tail -n 2 <<<"$log" | tr '\n' ' ')"
    return 1
  fi
}

# check FILE IWAD LABEL: the engine plays FILE and agrees with veldrix's report on it.
check() {
  local file=$1 iwad=$2 label=$3 tics episode map
  if ! run_veldrix "${file%.LMP}"; then
    fail "$label: veldrix failed on $file: $(head -n 1 <<<"$report")"
    return 1
  fi
  tics=$(sed -n 's/^Duration    : \([0-9]*\) (Game Tics).*/\1/p' <<<"$report")
  episode=$(sed -n 's/^Episode     : \([0-9]*\).*/\1/p' <<<"$report")
  map=$(sed -n 's/^Mission     : \([0-9]*\).*/\1/p' <<<"$report")
  play "$file" "$iwad" || return 1
  if [ "$engine_tics $engine_episode $engine_map" != "$tics $episode $map" ]; then
    fail "$label: the engine played $engine_tics tics of episode $engine_episode map" \
      "$engine_map; veldrix says $tics tics of episode $episode map $map"
    return 1
  fi
  echo "ok   $label: $tics tics, episode $episode map $map"
}

start=$SECONDS
{
  read -r header
  IFS=$'\t' read -ra columns <<<"$header"
  while IFS=$'\t' read -ra fields; do
    declare -A row=()
    for i in "${!columns[@]}"; do row[${columns[$i]}]=${fields[$i]}; done
    name=${row[file]} iwad=${row[iwad]} map=${row[map]}
    stem=${name%.LMP}

    cp "$fixtures/$name" "$scratch/$name"
    check "$name" "$iwad" "$name"

    # Another map the IWAD has: Freedoom 1 has 9 an episode, Freedoom 2 has 32.
    if [ "$iwad" = freedoom1.wad ]; then new_map=$((map % 9 + 1)); else new_map=$((map % 32 + 1)); fi
    cp "$fixtures/$name" "$scratch/W$name"
    if run_veldrix "W$stem" -WARP "$new_map"; then
      if check "W$name" "$iwad" "$name -WARP $new_map" && [ "$engine_map" != "$new_map" ]; then
        fail "$name -WARP $new_map: the engine played map $engine_map"
      fi
    else
      fail "$name -WARP $new_map: veldrix failed: $(head -n 2 <<<"$report" | tr '\n' ' ')"
    fi

    if [ "${row[veldrix:version]}" != none ]; then  # a 7-byte header has no viewing player
      cp "$fixtures/$name" "$scratch/V$name"
      if run_veldrix "V$stem" -VIEW; then
        check "V$name" "$iwad" "$name -VIEW"
      else
        fail "$name -VIEW: veldrix failed: $(head -n 2 <<<"$report" | tr '\n' ' ')"
      fi
    fi
    unset row
  done
} <"$fixtures/engine_values.tsv"

echo "$failures failure(s), $((SECONDS - start)) s"
[ "$failures" -eq 0 ]
