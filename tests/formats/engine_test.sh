#!/usr/bin/env bash
# The engines as referees: dsda-doom plays every fixture of fixtures/engine_values.tsv, a copy that
# veldrix moved to another map (-WARP) and, where the header has a viewing player, a copy whose view
# veldrix moved on (-VIEW). Each must play without error, and the engine's tic count, episode and
# map must be what veldrix's report says of that same file. Woof plays the same three files of
# every fixture it plays (a woof_tics column other than "-"), held to the same report.
#
#   engine_test.sh VELDRIX_BINARY FIXTURE_FOLDER
#
# VELDRIX_UNDER_TEST, when set, is the command that runs veldrix (as for the end-to-end tests).
# Exits 77 (skipped) when /usr/games/dsda-doom or the Freedoom IWADs are not installed; without
# /usr/games/woof only dsda-doom plays, and the script says so.
set -uo pipefail

engine=/usr/games/dsda-doom
woof=/usr/games/woof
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

if [ -x "$woof" ]; then
  use_woof=1
else
  use_woof=0
  echo "SKIPPED Woof: $woof is not installed (apt-get install woof-doom); dsda-doom plays alone"
fi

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

# level_numbers LEVEL: "E3M4" or "MAP06" as "EPISODE MAP" ("3 4", "1 6"; Doom 2 counts as episode
# 1), anything else as nothing.
level_numbers() {
  if [[ $1 =~ ^E([0-9])M([0-9])$ ]]; then
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
  elif [[ $1 =~ ^MAP([0-9]+)$ ]]; then
    echo "1 $((10#${BASH_REMATCH[1]}))"
  fi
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
  read -r engine_episode engine_map < <(level_numbers "$movie")
  if [ "$status" -ne 0 ] || [ -z "$engine_tics" ] || grep -q 'crashed' <<<"$log"; then
    fail "$file: the engine did not play it (status $status): $(tail -n 2 <<<"$log" | tr '\n' ' ')"
    return 1
  fi
}

# woof_play FILE IWAD: Woof plays FILE; what it said in $woof_tics, $woof_episode, $woof_map.
# Woof 10.5.1 ends a -timedemo through its error exit (status 255) with "Timed N gametics in M
# realtics" on stderr; the level is its "P_SetupLevel: MAP06 (...)" (or E3M4) line on stdout.
woof_play() {
  local file=$1 iwad=$2 log status level
  (cd "$scratch" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$scratch/home" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 30 "$woof" -iwad "$iwad" -timedemo "$file" -nodraw -nosound -nomusic \
    </dev/null >"$scratch/woof.log" 2>&1)
  status=$?
  log=$(cat "$scratch/woof.log")
  woof_tics=$(sed -n 's/^Timed \([0-9]*\) gametics.*/\1/p' <<<"$log")
  level=$(sed -n 's/^P_SetupLevel: \([^ ]*\).*/\1/p' <<<"$log" | head -n 1)
  read -r woof_episode woof_map < <(level_numbers "$level")
  if { [ "$status" -ne 0 ] && [ "$status" -ne 255 ]; } || [ -z "$woof_tics" ] ||
    ! grep -q '^G_DoPlayDemo: Playing demo with' <<<"$log"; then
    fail "$file: Woof did not play it (status $status): $(tail -n 2 <<<"$log" | tr '\n' ' ')"
    return 1
  fi
}

# agree LABEL WHO TICS EPISODE MAP: what WHO played against veldrix's $tics, $episode and $map.
agree() {
  local label=$1 who=$2 shown=$1
  [ "$who" = Woof ] && shown="$label (Woof)"
  if [ "$3 $4 $5" != "$tics $episode $map" ]; then
    fail "$label: $who played $3 tics of episode $4 map $5; veldrix says $tics tics of" \
      "episode $episode map $map"
    return 1
  fi
  echo "ok   $shown: $tics tics, episode $episode map $map"
}

# check FILE IWAD LABEL: the engines play FILE and agree with veldrix's report on it (Woof only
# where $woof_row is 1). Each engine is judged on its own, so one's failure hides nothing of the
# other's.
check() {
  local file=$1 iwad=$2 label=$3 tics episode map result=0
  engine_map='' woof_map=''
  if ! run_veldrix "${file%.LMP}"; then
    fail "$label: veldrix failed on $file: $(head -n 1 <<<"$report")"
    return 1
  fi
  tics=$(sed -n 's/^Duration    : \([0-9]*\) (Game Tics).*/\1/p' <<<"$report")
  episode=$(sed -n 's/^Episode     : \([0-9]*\).*/\1/p' <<<"$report")
  map=$(sed -n 's/^Mission     : \([0-9]*\).*/\1/p' <<<"$report")
  play "$file" "$iwad" &&
    agree "$label" "the engine" "$engine_tics" "$engine_episode" "$engine_map" || result=1
  if [ "$woof_row" -eq 1 ]; then
    woof_play "$file" "$iwad" &&
      agree "$label" Woof "$woof_tics" "$woof_episode" "$woof_map" || result=1
  fi
  return "$result"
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
    woof_row=0
    [ "$use_woof" -eq 1 ] && [ "${row[woof_tics]}" != - ] && woof_row=1

    cp "$fixtures/$name" "$scratch/$name"
    check "$name" "$iwad" "$name"

    # Another map the IWAD has: Freedoom 1 has 9 an episode, Freedoom 2 has 32.
    if [ "$iwad" = freedoom1.wad ]; then new_map=$((map % 9 + 1)); else new_map=$((map % 32 + 1)); fi
    cp "$fixtures/$name" "$scratch/W$name"
    if run_veldrix "W$stem" -WARP "$new_map"; then
      check "W$name" "$iwad" "$name -WARP $new_map"
      if [ -n "$engine_map" ] && [ "$engine_map" != "$new_map" ]; then
        fail "$name -WARP $new_map: the engine played map $engine_map"
      fi
      if [ -n "$woof_map" ] && [ "$woof_map" != "$new_map" ]; then
        fail "$name -WARP $new_map: Woof played map $woof_map"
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
