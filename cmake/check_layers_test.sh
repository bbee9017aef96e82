#!/usr/bin/env bash
# The layering check on small trees: a clean one passes; each kind of breach
# is reported with its file and line.
set -uo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

put() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" >"$tree/$1"; }
expect() { # exit code, text the output must hold (empty: none)
    local out rc
    out=$("$check" "$tree" 2>&1); rc=$?
    if [ "$rc" -ne "$1" ] || { [ -n "$2" ] && [[ "$out" != *"$2"* ]]; }; then
        echo "FAIL: expected exit $1 and \"$2\", got exit $rc:"; echo "$out"; failed=1
    fi
}

put data/query.h '#pragma once' '#include <QString>'
put data/query.cpp '#include "query.h"' '#include "data/query.h"'
put session/db.h '#pragma once' '#include "data/query.h"'
put framework/form.h '#pragma once'
put components/lookup.cpp '#include "framework/form.h"' '#include "../data/query.h"'
put module/relacaobens.h '#pragma once'
put module/entry.cpp '#include "relacaobens.h"' '#include "session/db.h"' '#include "components/lookup.cpp"'
put host/main.cpp '#include "relacaobens.h"' '#include <dlfcn.h>'
put tests/data/tst_query.cpp '#include "module/relacaobens.h"' '#include "session/db.h"'
expect 0 "layering holds"

put data/params.cpp '// params' '#include "session/db.h"'
expect 1 "data/params.cpp:2: data/ may not include session/ (session/db.h)"
rm "$tree/data/params.cpp"

put components/search.cpp '#include "framework/form.h"' '' '  #  include "session/db.h"'
expect 1 "components/search.cpp:3: components/ may not include session/"
rm "$tree/components/search.cpp"

put framework/preview.cpp '#include "../session/db.h"'
expect 1 "framework/preview.cpp:1: framework/ may not include session/ (../session/db.h)"
rm "$tree/framework/preview.cpp"

put module/entry.h '#pragma once'
put host/other.cpp '#include "module/entry.h"'
expect 1 "host/other.cpp:1: host/ may not include module/"
rm "$tree/host/other.cpp"

# Read as the preprocessor reads: a continuation line, a macro naming the
# header, a .inc file.
put data/cont.cpp '#include \' '  "session/db.h"'
expect 1 "data/cont.cpp:1: data/ may not include session/"
rm "$tree/data/cont.cpp"

put data/macro.cpp '#define DB_HEADER "session/db.h"' '#include DB_HEADER'
expect 1 "data/macro.cpp:2: data/ may not include session/"
rm "$tree/data/macro.cpp"

put data/rows.inc '#include "session/db.h"'
expect 1 "data/rows.inc:1: data/ may not include session/"
rm "$tree/data/rows.inc"

# Not compiled: inside a block comment or #if 0 (nested #if included); the
# #else branch of #if 0 is, and so is what follows a "/*" inside a string.
put data/quiet.cpp '/*' '#include "session/db.h"' '*/' '#if 0' '#ifdef X' '#include "session/db.h"' '#endif' \
    '#include "session/db.h"' '#endif' '// #include "session/db.h"'
expect 0 "layering holds"
rm "$tree/data/quiet.cpp"

put data/else.cpp '#if 0' '#include "data/query.h"' '#else' '#include "session/db.h"' '#endif'
expect 1 "data/else.cpp:4: data/ may not include session/"
rm "$tree/data/else.cpp"

put data/glob.cpp 'const char *glob = "a/*";' '#include "session/db.h"'
expect 1 "data/glob.cpp:2: data/ may not include session/"
rm "$tree/data/glob.cpp"

put tools/x.cpp '#include "data/query.h"'
expect 1 "tools/x.cpp: its folder has no layer"

[ "$failed" -eq 0 ] && echo "layering check: all cases pass"
exit "$failed"
