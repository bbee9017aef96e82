#!/usr/bin/env bash
# Holds the code to its layering (README.md, "Architecture"): each folder of
# the library includes only the folders its layer may use. Prints every include
# that breaks the rule as FILE:LINE and exits 1; exits 0 when there is none.
#   cmake/check_layers.sh [SOURCE_ROOT]
set -euo pipefail

root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

list=$(mktemp)
trap 'rm -f "$list"' EXIT
find . \( -path './build*' -o -path './out' -o -path './.*' \) -prune -o \
       -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) -print |
    sed 's|^\./||' | LC_ALL=C sort >"$list"

# One awk run: the first input is the list of the project's files, so an
# include is resolved without touching the disk again.
xargs -d '\n' awk '
BEGIN {
    # What each folder may include besides itself; a path names one header.
    # tests/, bench/ and fuzz/ may include anything.
    allowed["data"] = ""
    allowed["embedded_db"] = "data"
    allowed["session"] = "data embedded_db"
    allowed["reporting"] = "data"
    allowed["framework"] = "data reporting"
    allowed["components"] = "data reporting framework"
    allowed["reports/asset_list"] = "data embedded_db session reporting framework components"
    allowed["module"] = "data embedded_db session reporting framework components reports/asset_list"
    allowed["cli"] = allowed["module"]
    allowed["demo"] = "data embedded_db session"
    allowed["host"] = "module/relacaobens.h"
    nfolders = split("reports/asset_list data embedded_db session reporting framework components module cli demo host", folders, " ")
    free["tests"] = free["bench"] = free["fuzz"] = 1
    failures = 0
}
function folderOf(path,    i) {
    for (i = 1; i <= nfolders; ++i)
        if (index(path, folders[i] "/") == 1) return folders[i]
    return ""
}
# a/b/../c -> a/c
function normalized(path,    n, parts, out, k, i) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; ++i) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == ".." && k > 0) { --k; continue }
        out[++k] = parts[i]
    }
    path = out[1]
    for (i = 2; i <= k; ++i) path = path "/" out[i]
    return path
}
# Resolved as the compiler does: beside the file, then from the root, then
# through a folder'"'"'s own include path (a project file of that name).
function resolved(inc, quoted, dir,    p, f) {
    p = normalized(dir "/" inc)
    if (p in files) return p
    p = normalized(inc)
    if (p in files) return p
    if (quoted)
        for (f in files)
            if (length(f) > length(inc) && substr(f, length(f) - length(inc)) == "/" inc) return f
    return ""
}
# The line without its comments; a block comment left open goes on to the
# next lines (incomment). String literals are blanked first, so that "/*"
# inside one opens nothing; the include path is read from the raw line.
function uncommented(line,    plain, out, c, i, n) {
    plain = line
    gsub(/"([^"\\]|\\.)*"/, "\"\"", plain)
    out = ""
    n = length(plain)
    for (i = 1; i <= n; ++i) {
        c = substr(plain, i, 2)
        if (incomment) {
            if (c == "*/") { incomment = 0; ++i }
            continue
        }
        if (c == "/*") { incomment = 1; ++i; out = out " "; continue }
        if (c == "//") break
        out = out substr(plain, i, 1)
    }
    return out
}
FNR == NR { files[$0] = 1; next }
FNR == 1 {
    incomment = 0
    pending = ""
    depth = 0       # #if nesting while inside a region compiled out
    split("", macro)
    src = FILENAME
    folder = folderOf(src)
    top = src; sub(/\/.*/, "", top)
    skip = (top in free)
    if (!skip && folder == "") {
        print src ": its folder has no layer in cmake/check_layers.sh"
        ++failures
        skip = 1
    }
    dir = src; sub(/\/[^\/]*$/, "", dir)
}
skip { next }
# A line that ends in a backslash goes on on the next one: read as one line,
# reported at its first.
pending != "" || /\\$/ {
    if (pending == "") start = FNR
    raw = $0
    continued = sub(/\\$/, "", raw)
    pending = pending raw
    if (continued) next
    $0 = pending
    pending = ""
    at = start
}
{ if (!at) at = FNR }
{
    wasincomment = incomment
    code = uncommented($0)
    lineat = at
    at = 0
}
# Regions compiled out: #if 0 up to its #else, #elif or #endif.
code ~ /^[ \t]*#[ \t]*if(def|ndef)?[ \t(]/ {
    if (depth) { ++depth; next }
    if (code ~ /^[ \t]*#[ \t]*if[ \t(]+0[ \t)]*$/) { depth = 1; next }
}
code ~ /^[ \t]*#[ \t]*(else|elif)/ && depth == 1 { depth = 0; next }
code ~ /^[ \t]*#[ \t]*endif/ && depth { --depth; next }
depth { next }
# An object-like macro that names a header, for an #include through it.
code ~ /^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]+["<]/ {
    name = $0
    sub(/^[ \t]*#[ \t]*define[ \t]+/, "", name)
    value = name
    sub(/[ \t].*/, "", name)
    sub(/^[A-Za-z_][A-Za-z_0-9]*[ \t]+/, "", value)
    macro[name] = value
    next
}
code ~ /^[ \t]*#[ \t]*include[ \t]*[A-Za-z_]/ {
    name = code
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", name)
    sub(/[^A-Za-z_0-9].*/, "", name)
    if (!(name in macro)) next
    $0 = "#include " macro[name]
    code = $0
}
code ~ /^[ \t]*#[ \t]*include[ \t]*["<]/ && !wasincomment {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quoted = substr(line, 1, 1) == "\""
    inc = substr(line, 2)
    sub(/[">].*/, "", inc)
    target = resolved(inc, quoted, dir)
    if (target == "") next  # a system or generated header
    used = folderOf(target)
    if (used == folder) next
    n = split(allowed[folder], may, " ")
    for (i = 1; i <= n; ++i)
        if (may[i] == used || may[i] == target) next
    printf "%s:%d: %s/ may not include %s (%s)\n", src, lineat, folder, (used == "" ? target : used "/"), inc
    ++failures
}
END {
    if (failures) { print failures " include(s) outside the layering"; exit 1 }
    print "layering holds"
}
' "$list" <"$list" || exit 1
