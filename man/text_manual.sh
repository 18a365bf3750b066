#!/usr/bin/env bash
# The plain-text manual (installed as share/doc/veldrix/README) is the man page rendered by groff
# as ASCII text, without hyphenation and without overstriking. It is committed beside the page:
#   text_manual.sh PAGE          prints the text the page renders to
#   text_manual.sh PAGE TEXT     fails unless TEXT is that text (the test that it is current)
# After changing the page: bash man/text_manual.sh man/veldrix.1 > man/veldrix.txt
set -euo pipefail
page=$1
command -v groff >/dev/null || { echo "groff is missing (apt-get install groff-base)"; exit 1; }
render() { LC_ALL=C groff -man -Tascii -rHY=0 -P-cbou "$page"; }
if [ $# -eq 1 ]; then
  render
  exit
fi
if ! diff -u "$2" <(render); then
  echo "$2 is not what $page renders to: bash man/text_manual.sh $page > $2"
  exit 1
fi
