#!/usr/bin/env bash
# The plain-text manual (installed as share/doc/veldrix/README) is the man page rendered by groff
# as ASCII text, without hyphenation and without overstriking. The build writes it from the page
# made from man/veldrix.1.in:
#   text_manual.sh PAGE TEXT
set -euo pipefail
page=$1
text=$2
command -v groff >/dev/null || { echo "groff is missing (apt-get install groff-base)"; exit 1; }
LC_ALL=C groff -man -Tascii -rHY=0 -P-cbou "$page" >"$text.new"
mv "$text.new" "$text"
