#!/usr/bin/env bash
# Runs tools/build-qoci-plugin step by step with stand-ins: a fake Instant
# Client (zip and RPM layouts), a fake installed Qt, and stub commands on PATH
# for qtpaths6, qt-cmake, cmake, the compiler, make, dpkg-query, dpkg-source,
# apt-get and ldconfig. Every run must end with the expected status and say
# what it expects; refusals must leave no out folder behind.
#
# usage: tst_build_qoci_plugin.sh SCRIPT WORK
set -u
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# --- Real tools the script uses, and the stubs.
real="$work/real-bin"
mkdir -p "$real"
for tool in bash env sed find mkdir dirname grep install cat; do
    ln -s "$(command -v "$tool")" "$real/$tool"
done

stubs="$work/stubs"
qt="$work/qt"  # the fake installed Qt
mkdir -p "$stubs" "$qt/bin" "$qt/plugins" "$qt/include/QtCore"
stub() {  # stub NAME BODY
    printf '#!/bin/bash\n%s\n' "$2" > "$stubs/$1"
    chmod +x "$stubs/$1"
}
stub qtpaths6 'case "$2" in
    QT_VERSION) echo 6.4.2 ;;
    QT_INSTALL_PLUGINS) echo "'"$qt"'/plugins" ;;
    QT_INSTALL_HEADERS) echo "'"$qt"'/include" ;;
    QT_HOST_BINS) echo "'"$qt"'/bin" ;;
esac'
stub cmake '# --build DIR: leaves the plugin where Qt'"'"'s build would
[ "$1" = --build ] && mkdir -p "$2/plugins/sqldrivers" && : > "$2/plugins/sqldrivers/libqsqloci.so"'
stub c++ ':'
stub make ':'
stub dpkg-source ':'
stub dpkg-query 'echo 6.4.2+dfsg-21.1'
stub apt-get 'echo "$*" >> "'"$work"'/apt-get.log"
[ -n "${FAKE_NO_DEB_SRC:-}" ] && { echo "E: You must put some source URIs in your sources.list" >&2; exit 100; }
d=qt6-base-6.4.2+dfsg
mkdir -p "$d/src/plugins/sqldrivers/oci"
echo "set(QT_REPO_MODULE_VERSION \"6.4.2\")" > "$d/.cmake.conf"'
stub ldconfig 'if [ -n "${FAKE_LIBAIO_T64:-}" ]; then
    echo "	libaio.so.1t64 (libc6,x86-64) => /usr/lib/x86_64-linux-gnu/libaio.so.1t64"
elif [ -z "${FAKE_NO_LIBAIO:-}" ]; then
    echo "	libaio.so.1 (libc6,x86-64) => /usr/lib/x86_64-linux-gnu/libaio.so.1"
fi'
cat > "$qt/bin/qt-cmake" <<EOF
#!/bin/bash
printf '%s\n' "\$@" > "$work/qt-cmake.args"
[ -z "\${FAKE_CONFIGURE_FAILS:-}" ]
EOF
chmod +x "$qt/bin/qt-cmake"
mkdir -p "$qt/include/QtCore/6.4.2/QtCore/private"

# --- Instant Clients: zip layout, RPM layout, and broken ones.
zip_ic="$work/instantclient_21_12"
mkdir -p "$zip_ic/sdk/include"
: > "$zip_ic/sdk/include/oci.h"
: > "$zip_ic/libclntsh.so.21.1"
rpm_root="$work/rpm"
rpm_ic="$rpm_root/usr/lib/oracle/21/client64"
mkdir -p "$rpm_ic/lib" "$rpm_root/usr/include/oracle/21/client64"
: > "$rpm_ic/lib/libclntsh.so.21.1"
: > "$rpm_root/usr/include/oracle/21/client64/oci.h"
rpm_no_sdk="$work/rpm-no-sdk/usr/lib/oracle/21/client64"
mkdir -p "$rpm_no_sdk/lib"
: > "$rpm_no_sdk/lib/libclntsh.so.21.1"
mkdir -p "$work/empty" "$work/sdk-only/sdk/include"
: > "$work/sdk-only/sdk/include/oci.h"

# A Qt source of another version, for the version check.
old_source="$work/qtbase-6.2.4"
mkdir -p "$old_source/src/plugins/sqldrivers/oci"
echo 'set(QT_REPO_MODULE_VERSION "6.2.4")' > "$old_source/.cmake.conf"

out="$work/out"
status=0 stdout="" stderr=""
# run [ENV=VALUE...] -- ARGS...: runs the script with the stubs first on PATH.
run() {
    local envs=()
    while [ "$1" != -- ]; do envs+=("$1"); shift; done
    shift
    env -i HOME="$work" PATH="$stubs:$real" "${envs[@]}" "$real/bash" "$script" "$@" \
        > "$work/stdout" 2> "$work/stderr"
    status=$?
    stdout=$(cat "$work/stdout")
    stderr=$(cat "$work/stderr")
}

expect() {  # expect NAME STATUS TEXT: the last run's status, and TEXT in its output
    if [ "$status" -ne "$2" ]; then
        fail "$1: status $status, expected $2; output:
$stdout
$stderr"
    elif [[ "$stdout$stderr" != *"$3"* ]]; then
        fail "$1: expected \"$3\" in the output, got:
$stdout
$stderr"
    fi
}

expect_refusal() {  # expect_refusal NAME TEXT: status 1, TEXT said, no out folder
    expect "$1" 1 "$2"
    [ ! -e "$out" ] || fail "$1: the script created its out folder before refusing"
    rm -rf "$out"
}

# --- Help and bad arguments.
run -- --help
expect "--help" 0 "usage: tools/build-qoci-plugin --instant-client DIR"
[ -z "$stderr" ] || fail "--help wrote to standard error: $stderr"
run -- --frobnicate
expect "unknown argument" 2 "unknown argument: --frobnicate"
run -- --out
expect "option without its folder" 2 "--out needs a folder"

# --- The Instant Client.
run -- --out "$out"
expect_refusal "no Instant Client" "no Oracle Instant Client given"
run -- --instant-client "$work/nowhere" --out "$out"
expect_refusal "missing folder" "$work/nowhere does not exist"
run -- --instant-client "$work/empty" --out "$out"
expect_refusal "folder without the SDK" "oci.h not found in $work/empty/sdk/include"
run -- --instant-client "$work/sdk-only" --out "$out"
expect_refusal "SDK without the client library" "libclntsh.so not found in $work/sdk-only"
run -- --instant-client "$rpm_no_sdk" --out "$out"
expect_refusal "RPM layout without the SDK package" \
    "oci.h not found in $work/rpm-no-sdk/usr/include/oracle/21/client64: install Oracle's Instant Client SDK (devel) RPM"

# --- Prerequisites: each missing one named with its package, all in one run.
rm -rf "$qt/include/QtCore/6.4.2"
mv "$stubs" "$work/stubs-all"
mkdir -p "$stubs"
for keep in qtpaths6 dpkg-query apt-get ldconfig; do cp "$work/stubs-all/$keep" "$stubs/"; done
run FAKE_NO_LIBAIO=1 -- --instant-client "$zip_ic" --out "$out"
for text in "missing before the build can start" "apt-get install qt6-base-private-dev" "apt-get install cmake" \
            "apt-get install g++" "apt-get install make" "apt-get install dpkg-dev" "apt-get install libaio1"; do
    expect "missing prerequisites" 1 "$text"
done
[ ! -e "$out" ] || fail "missing prerequisites: the script created its out folder"
# dpkg-dev is needed only to fetch the source.
run FAKE_NO_LIBAIO=1 -- --instant-client "$zip_ic" --qt-source "$old_source" --out "$out"
[[ "$stderr" != *dpkg-dev* ]] || fail "dpkg-dev asked for although the source was given"
rm -rf "$stubs" "$out"
mv "$work/stubs-all" "$stubs"
mkdir -p "$qt/include/QtCore/6.4.2/QtCore/private"

# Only the 64-bit time ABI's libaio: the link to make is said, exactly.
run FAKE_LIBAIO_T64=1 -- --instant-client "$zip_ic" --out "$out"
expect_refusal "only libaio.so.1t64" \
    "link it: sudo ln -s /usr/lib/x86_64-linux-gnu/libaio.so.1t64 /usr/lib/x86_64-linux-gnu/libaio.so.1 && sudo ldconfig"
# --install where the plugin cannot be written: said before anything is built.
mv "$qt/plugins" "$qt/plugins-kept"
: > "$qt/plugins"
run -- --instant-client "$zip_ic" --out "$out" --install
expect_refusal "plugin folder not writable" "the right to write the plugin into $qt/plugins/sqldrivers: run the script with sudo"
rm "$qt/plugins"
mv "$qt/plugins-kept" "$qt/plugins"

# --- The documented first run: the source is fetched into the out folder,
# Qt's driver tree configured against the Instant Client, the plugin built.
run -- --instant-client "$zip_ic" --out "$out"
expect "first run" 0 "built $out/build/plugins/sqldrivers/libqsqloci.so"
expect "first run fetches" 0 "fetching Debian's source of qt6-base 6.4.2+dfsg-21.1 into $out/source"
expect "first run names the loader's folder" 0 "add $zip_ic to /etc/ld.so.conf.d/"
grep -qx "source qt6-base=6.4.2+dfsg-21.1" "$work/apt-get.log" || fail "apt-get source was not asked for qt6-base=6.4.2+dfsg-21.1"
for arg in "-S" "$out/source/qt6-base-6.4.2+dfsg/src/plugins/sqldrivers" "-B" "$out/build" "-DFEATURE_sql_oci=ON" \
           "-DOracle_INCLUDE_DIR=$zip_ic/sdk/include" "-DOracle_LIBRARY=$zip_ic/libclntsh.so.21.1"; do
    grep -qxF -- "$arg" "$work/qt-cmake.args" || fail "qt-cmake was not given $arg: $(cat "$work/qt-cmake.args")"
done
# A second run uses the source already fetched.
run -- --instant-client "$zip_ic" --out "$out" --install
expect "second run installs" 0 "installed $qt/plugins/sqldrivers/libqsqloci.so"
[ "$(grep -c . "$work/apt-get.log")" -eq 1 ] || fail "the second run fetched the source again"
[ -f "$qt/plugins/sqldrivers/libqsqloci.so" ] || fail "--install put no plugin into Qt's sqldrivers folder"
rm -rf "$out"

# --- The RPM layout: headers from /usr/include/oracle/VERSION/client64.
run -- --instant-client "$rpm_ic" --out "$out"
expect "RPM layout" 0 "add $rpm_ic/lib to /etc/ld.so.conf.d/"
grep -qxF -- "-DOracle_INCLUDE_DIR=$rpm_root/usr/include/oracle/21/client64" "$work/qt-cmake.args" ||
    fail "RPM layout: wrong include folder: $(cat "$work/qt-cmake.args")"
grep -qxF -- "-DOracle_LIBRARY=$rpm_ic/lib/libclntsh.so.21.1" "$work/qt-cmake.args" ||
    fail "RPM layout: wrong library: $(cat "$work/qt-cmake.args")"
rm -rf "$out"

# --- Failures past the checks.
run FAKE_NO_DEB_SRC=1 -- --instant-client "$zip_ic" --out "$out"
expect "no deb-src line" 1 "could not fetch Debian's source of qt6-base 6.4.2+dfsg-21.1 (add a deb-src line"
rm -rf "$out"
run -- --instant-client "$zip_ic" --qt-source "$old_source" --out "$out"
expect "source of another version" 1 "the source in $old_source is Qt 6.2.4, the installed Qt is 6.4.2"
rm -rf "$out"
run -- --instant-client "$zip_ic" --qt-source "$work/empty" --out "$out"
expect "not Qt's source" 1 "$work/empty is not Qt's qtbase source"
rm -rf "$out"
# A command that fails without a message of its own: the trap names the step.
run FAKE_CONFIGURE_FAILS=1 -- --instant-client "$zip_ic" --out "$out"
expect "configure fails" 1 "failed while configuring Qt's sqldrivers tree"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
