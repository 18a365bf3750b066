#!/usr/bin/env bash
# The man page and the text manual name the folder they are installed in, whatever prefix the
# build was configured with: installed with cmake --install into a scratch prefix (with a hyphen in
# it, which the page must keep a hyphen), the page as groff renders it and the text manual both
# name that prefix's share/doc/veldrix in their FILES section.
#   check_install_prefix.sh BUILD_DIR
set -euo pipefail
build=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/some-prefix

if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "FAIL: cmake --install into $prefix failed"
  exit 1
fi
failed=0
expect() {
  local what=$1 text=$2
  for file in README veldrix-demo.schema.json; do
    if ! grep -qF "$prefix/share/doc/veldrix/$file" <<<"$text"; then
      echo "FAIL: $what does not name $prefix/share/doc/veldrix/$file"
      failed=1
    fi
  done
  if grep -q "/usr/share/doc\|/usr/local/share/doc" <<<"$text"; then
    echo "FAIL: $what names another prefix's share/doc"
    failed=1
  fi
}
expect "the installed page" \
  "$(gzip -dc "$prefix/share/man/man1/veldrix.1.gz" | groff -man -Tutf8 -P-cbou 2>/dev/null)"
expect "the installed text manual" "$(cat "$prefix/share/doc/veldrix/README")"
[ $failed -eq 0 ] && echo "the installed page and text manual name $prefix/share/doc/veldrix"
exit $failed
