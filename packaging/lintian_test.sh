#!/usr/bin/env bash
# Builds the .deb from a built tree and has lintian check it: no error and no warning may be left
# but those packaging/lintian-overrides explains (infos and pedantic tags may stay), and every
# override must still match something. Without lintian the test is skipped with status 77.
#   lintian_test.sh BUILD_DIR
set -euo pipefail
build=$1

if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (apt-get install lintian): the .deb is not checked, test skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
debs=("$scratch"/package/*.deb)

# Every tag down to the infos, the overridden ones marked O:, for the log. lintian itself fails only
# when it cannot run; an error or a warning (E:, W:) fails the test, and so does an override that
# matches nothing or cannot be read.
if ! lintian --info --display-info --show-overrides --fail-on none "${debs[@]}" \
  >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log"
  echo "FAIL: lintian could not check the package"
  exit 1
fi
grep -v "^running with root privileges" "$scratch/lintian.log" || true
if grep -qE "^[EW]: |unused-override|mismatched-override|malformed-override" "$scratch/lintian.log"; then
  echo "FAIL: lintian reported an error, a warning or an override that does not apply"
  exit 1
fi
echo "lintian: no error or warning in $(basename "${debs[0]}") but the overridden ones"
