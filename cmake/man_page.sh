#!/bin/sh
# Turns a manual page's scdoc source into troff (OUT) and its gzip (OUT.gz).
#   cmake/man_page.sh SCDOC SOURCE OUT
# Hyphenation is turned off after .TH, which turns it on: groff breaks words
# by English patterns, which split Portuguese ones at the wrong places.
# SOURCE_DATE_EPOCH (the release's date) is the page's date.
set -eu
scdoc=$1 source=$2 out=$3
"$scdoc" <"$source" | sed '/^\.TH /a .nh' >"$out.tmp"
mv "$out.tmp" "$out"
gzip -9n <"$out" >"$out.gz.tmp"
mv "$out.gz.tmp" "$out.gz"
