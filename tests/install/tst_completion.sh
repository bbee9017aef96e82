#!/usr/bin/env bash
# The bash completion of the three programs, loaded over bash-completion as an
# interactive shell loads it: each program's completion is registered, offers
# exactly the options its --help lists, and completes the values of the
# options that take words, files of an extension, folders or a database.
#   tst_completion.sh COMPLETION RELACAO_BENS ATRIO_HOST ATRIO_DEMO_DB
set -u
completion=$1
declare -A programs=([relacao-bens]=$(realpath "$2") [atrio-host]=$(realpath "$3") [atrio-demo-db]=$(realpath "$4"))
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || { echo "FAIL: bash-completion is not installed" >&2; exit 1; }
# shellcheck source=/dev/null
source "$completion"

# The candidates, sorted and on one line, for the command line LINE with the
# cursor at its end, split into words as readline splits it (at blanks and at
# the word breaks = and :).
candidates() {
    local line=$1 word
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    local rest=$line current=
    while [ -n "$rest" ]; do
        local c=${rest:0:1}
        rest=${rest:1}
        case $c in
            ' ') [ -n "$current" ] && COMP_WORDS+=("$current"); current= ;;
            '=' | ':') [ -n "$current" ] && COMP_WORDS+=("$current"); COMP_WORDS+=("$c"); current= ;;
            *) current+=$c ;;
        esac
    done
    COMP_WORDS+=("$current")  # the word being completed, maybe empty
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    local spec function
    spec=$(complete -p "${COMP_WORDS[0]}" 2>/dev/null) || { echo "(no completion)"; return; }
    function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$spec")
    COMPREPLY=()
    # compopt only works inside real completion: its complaint is not ours.
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    for word in "${COMPREPLY[@]}"; do echo "$word"; done | LC_ALL=C sort | paste -sd ' '
}

expect() { # LINE EXPECTED
    local got
    got=$(candidates "$1")
    [ "$got" = "$2" ] || fail "completing '$1' gave '$got', expected '$2'"
}

for program in "${!programs[@]}"; do
    spec=$(complete -p "$program" 2>/dev/null) || { fail "no completion registered for $program"; continue; }
    [[ $spec == *"-F "* ]] || fail "the completion of $program is not a function: $spec"
done

# Files of every kind in a folder, so that the filters show.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pasta"
touch "$work/a.pdf" "$work/B.PDF" "$work/c.csv" "$work/d.xlsx" "$work/e.raf" "$work/f.txt" "$work/senha" \
    "$work/librelacaobens.so.1"
cd "$work" || exit 1

expect 'relacao-bens --formato ' 'analitico movimentacao sintetico'
expect 'relacao-bens --formato=s' 'sintetico'
expect 'relacao-bens --opcao ' 'adquiridos ativos baixados todos'
expect 'relacao-bens --tipo t' 'terceiros todos'
expect 'relacao-bens --pdf ' 'B.PDF a.pdf pasta'
expect 'relacao-bens --csv ' 'c.csv pasta'
expect 'relacao-bens --csv-planilha ' 'c.csv pasta'
expect 'relacao-bens --xlsx ' 'd.xlsx pasta'
expect 'relacao-bens --arquivo ' 'e.raf pasta'
expect 'relacao-bens --password-file s' 'senha'
expect 'relacao-bens --server ' 'sqlite:'
expect 'relacao-bens --server sqlite:' 'pasta/'
expect 'relacao-bens --server sqlite:pa' 'pasta/'
expect 'relacao-bens --empresa ' ''
expect 'relacao-bens --de ' ''
expect 'relacao-bens --formato analitico --ag' '--agregados'
expect 'atrio-host --arquivo ' 'e.raf pasta'
expect 'atrio-host --biblioteca ' 'librelacaobens.so.1 pasta'
expect 'atrio-host --conexao s' 'senha'
expect 'atrio-host --verificar' '--verificar-instalacao'
expect 'atrio-demo-db --out ' 'pasta'
expect 'atrio-demo-db --assets ' ''

# Each table offers the options of --help, no more and no fewer.
for program in "${!programs[@]}"; do
    help=$("${programs[$program]}" --help) || { fail "$program --help did not succeed"; continue; }
    listed=$(grep -o -- '--[a-z][a-z0-9-]*' <<<"$help" | LC_ALL=C sort -u)
    offered=$(candidates "$program --" | tr ' ' '\n')
    table="_rb_${program//-/_}_options"
    for option in $listed; do
        grep -qxF -- "$option" <<<"$offered" ||
            fail "$option is in '$program --help' but not completed: add a line [$option]='...' to $table in packaging/bash-completion/relacao-bens (and describe it in its manual page)"
    done
    for option in $offered; do
        grep -qxF -- "$option" <<<"$listed" ||
            fail "$table in packaging/bash-completion/relacao-bens completes $option, which '$program --help' does not list"
    done
done

if [ "$failures" -ne 0 ]; then
    echo "$failures completion case(s) failed" >&2
    exit 1
fi
echo "completion: every case passed"
