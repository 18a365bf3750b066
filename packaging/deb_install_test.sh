#!/usr/bin/env bash
# Builds the .deb from a built tree, unpacks it into a scratch root with dpkg -x (nothing is
# installed into the system), and checks what a user of the package gets: the control fields, the
# man page, the text manual, the copyright file and changelog, and the installed binary's report on a
# copy of a sample demo, byte for byte. VERSION is the project's version (project() in CMakeLists.txt).
#   deb_install_test.sh BUILD_DIR SAMPLE_DEMO VERSION
set -euo pipefail
build=$1
sample=$2
version=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack could not build the package"
fi
debs=("$scratch"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = veldrix ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] || fail "Version is '$(field Version)', not $version-1"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "the package has no description"

root=$scratch/root
dpkg -x "$deb" "$root"
gzip -t "$root/usr/share/man/man1/veldrix.1.gz" 2>/dev/null ||
  fail "no compressed man page at usr/share/man/man1/veldrix.1.gz"
title=$(gzip -dc "$root/usr/share/man/man1/veldrix.1.gz" | sed -n 1p)
[[ "$title" == ".TH VELDRIX 1 "*" \"VELDRIX $version\" "* ]] ||
  fail "the man page's title line does not name version $version: $title"
entry=$(gzip -dc "$root/usr/share/doc/veldrix/changelog.Debian.gz" | sed -n 1p)
[[ "$entry" == "veldrix ($version-1) "* ]] ||
  fail "the changelog's first entry is not veldrix ($version-1): $entry"
grep -q "^License: Expat" "$root/usr/share/doc/veldrix/copyright" ||
  fail "no MIT (Expat) licence in usr/share/doc/veldrix/copyright"
[ -x "$root/usr/bin/veldrix" ] || fail "no executable at usr/bin/veldrix"
[ -f "$root/usr/share/doc/veldrix/README" ] || fail "no text manual at usr/share/doc/veldrix/README"
grep -q "^DIAGNOSTICS" "$root/usr/share/doc/veldrix/README" ||
  fail "usr/share/doc/veldrix/README is not the text manual"
grep -qx " */usr/share/doc/veldrix/README" "$root/usr/share/doc/veldrix/README" ||
  fail "the packaged text manual does not name /usr/share/doc/veldrix/README, where it is"
[ -f "$root/usr/share/doc/veldrix/veldrix-demo.schema.json" ] ||
  fail "no JSON schema at usr/share/doc/veldrix/veldrix-demo.schema.json"

mkdir "$scratch/demos"
cp "$sample" "$scratch/demos/FD1DEMO1.LMP"
status=0
(cd "$scratch/demos" && "$root/usr/bin/veldrix" FD1DEMO1 </dev/null >"$scratch/report" 2>&1) ||
  status=$?
[ "$status" -eq 0 ] || fail "the installed veldrix exited with status $status"

printf '%s\r\n' \
  'File Name   : FD1DEMO1.LMP,   Version      : 109' \
  'Game        : Doom, or Doom 2' \
  'Episode     : 1 ' \
  'Mission     : 4 ' \
  'Skill Level : 4 - Ultra-Violence.' \
  '-NoMonsters : No' \
  '-Respawn    : No' \
  '-Fast       : No' \
  '# of Players: 1 ' \
  'Perspective : 1 - Green' \
  'Duration    : 1531 (Game Tics), 0:44 (Minutes)' \
  ' == ' \
  "VELDRIX v$version, by the VELDRIX developers" \
  'Use /? for a list of Command-Line options' >"$scratch/expected"
if ! cmp "$scratch/expected" "$scratch/report"; then
  diff <(od -c "$scratch/expected") <(od -c "$scratch/report") || true
  fail "the installed veldrix's report differs from the expected bytes"
fi
echo "the package installs a working veldrix and its man page"
