#!/usr/bin/env bash
# Renders a man page with one formatter and fails on any warning it prints.
#   check_man_page.sh groff|mandoc PAGE
set -euo pipefail
tool=$1
page=$2

case $tool in
  groff)
    command -v groff >/dev/null || { echo "groff is missing (apt-get install groff-base)"; exit 1; }
    # groff ends with status 0 after a warning, so its messages decide.
    messages=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
    ;;
  mandoc)
    command -v mandoc >/dev/null || { echo "mandoc is missing (apt-get install mandoc)"; exit 1; }
    messages=$(mandoc -Tlint -W warning "$page" 2>&1) || true
    ;;
  *)
    echo "usage: check_man_page.sh groff|mandoc PAGE"
    exit 2
    ;;
esac

if [ -n "$messages" ]; then
  printf '%s\n' "$messages"
  exit 1
fi
