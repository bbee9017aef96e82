#!/usr/bin/env bash
# A program's manual page against its --help: every option --help names is
# described in the page's OPÇÕES section and every option described there is
# one --help names; the page has the sections an installer looks for, and
# groff reads it without a warning. Names each option missing on either side.
#   check_manual.sh PROGRAM PAGE SOURCE
# PAGE is the troff the build made from SOURCE (named in the messages).
set -u
program=$1 page=$2 source=$3
name=$(basename "$program")
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

options_in() { grep -o -- '--[a-z][a-z0-9-]*' | LC_ALL=C sort -u; }

if ! help=$("$program" --help); then
    echo "FAIL: $name --help did not succeed" >&2
    exit 1
fi
[ -s "$page" ] || { echo "FAIL: no manual page $page (built from $source)" >&2; exit 1; }

help_options=$(options_in <<<"$help")
# scdoc writes "# OPÇÕES" as .SH, its "## ..." subsections as .SS.
page_options=$(awk '/^\.SH / { inside = ($0 ~ /^\.SH "?OPÇÕES"?$/) } inside' "$page" | options_in)
[ -n "$page_options" ] || fail "$source has no section \"# OPÇÕES\" describing options"

while read -r option; do
    [ -z "$option" ] && continue
    grep -qxF -- "$option" <<<"$page_options" ||
        fail "$option is in '$name --help' but not in its manual page: describe it in the OPÇÕES section of $source (and add it to packaging/bash-completion/relacao-bens)"
done <<<"$help_options"
while read -r option; do
    [ -z "$option" ] && continue
    grep -qxF -- "$option" <<<"$help_options" ||
        fail "$option is described in the OPÇÕES section of $source but '$name --help' does not list it: add it to --help, or take it out of the page"
done <<<"$page_options"

for section in NOME SINOPSE DESCRIÇÃO 'CÓDIGOS DE SAÍDA' AMBIENTE ARQUIVOS EXEMPLOS; do
    grep -qE "^\.SH \"?$section\"?$" "$page" || fail "$source has no section \"# $section\""
done

# As man-db reads it: UTF-8 through preconv, every warning on.
warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about $source: $warnings"

if [ "$failures" -ne 0 ]; then
    echo "$name: $failures problem(s) in the manual page" >&2
    exit 1
fi
echo "$name: the manual page describes the $(wc -l <<<"$help_options") options of --help"
