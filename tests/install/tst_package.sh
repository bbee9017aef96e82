#!/usr/bin/env bash
# The Debian packages as an installer meets them: built by CPack from this
# build, checked by lintian, installed with dpkg into a throwaway root; the
# programs installed there run against the module installed there (a demo
# database, a PDF, the installation check), a C host builds from the
# development files, the completion and the manual pages are found where
# bash-completion and man look; removal leaves only the configuration, and
# purge nothing.
#   tst_package.sh BUILD SOURCE WORK PREFIX LIBDIR VERSION
# LIBDIR: the library folder under the prefix (lib/<multiarch triplet>).
set -u
build=$1 source=$2 work=$3 prefix=$4 libdir=$5 version=$6
[ "$prefix" = /usr ] || {
    echo "FAIL: this build installs under $prefix; Debian's packages install under /usr: configure it with -DCMAKE_INSTALL_PREFIX=/usr (./test and ./package do)" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

die() {
    echo "FAIL: $*" >&2
    exit 1
}

# --- The packages.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pacotes" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    die "cpack could not build the packages"
fi
arch=$(dpkg --print-architecture)
declare -A deb
for package in librelacaobens1 relacao-bens librelacaobens-dev; do
    deb[$package]=$work/pacotes/${package}_${version}_$arch.deb
    [ -f "${deb[$package]}" ] || die "cpack made no ${package}_${version}_$arch.deb (see $work/cpack.log)"
done

changelog_version=$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "the latest entry of packaging/changelog is $changelog_version, the project's version is $version: add an entry for $version"

field() { dpkg-deb -f "${deb[$1]}" "$2"; }
# dpkg-shlibdeps found the libraries the programs link; the packages hang together.
for want in "relacao-bens Depends libqt6widgets6" "relacao-bens Depends librelacaobens1 (= $version)" \
    "relacao-bens Depends libqt6sql6-sqlite" "librelacaobens1 Depends libqt6widgets6" \
    "librelacaobens1 Depends fonts-liberation2" "librelacaobens-dev Depends librelacaobens1 (= $version)"; do
    read -r package name value <<<"$want"
    [[ ", $(field "$package" "$name")," == *", $value"[\ ,]* ]] || fail "$package: $name lacks $value: $(field "$package" "$name")"
done
control() { # PACKAGE FILE: a control file of the package
    local dir=$work/control/$1
    [ -d "$dir" ] || { mkdir -p "$work/control" && dpkg-deb -e "${deb[$1]}" "$dir"; }
    cat "$dir/$2" 2>/dev/null
}
[ "$(control relacao-bens conffiles)" = /etc/atrio/relacaobens.conf ] ||
    fail "relacao-bens: conffiles is '$(control relacao-bens conffiles)', not /etc/atrio/relacaobens.conf"
grep -qx "librelacaobens 1 librelacaobens1 (>= $version)" <<<"$(control librelacaobens1 shlibs)" ||
    fail "librelacaobens1: no shlibs line for the module: $(control librelacaobens1 shlibs)"
for package in "${!deb[@]}"; do
    for script in preinst postinst prerm postrm; do
        [ -z "$(control "$package" "$script")" ] || fail "$package has a $script; it should need none"
    done
done
grep -qx 'activate-noawait ldconfig' <<<"$(control librelacaobens1 triggers)" ||
    fail "librelacaobens1 does not activate the ldconfig trigger"

# Where each file goes, and its mode (a link shows as l).
contents=$work/contents
for package in "${!deb[@]}"; do
    dpkg-deb -c "${deb[$package]}" | awk -v p="$package" '{ sub(/^\.\//, "/", $6); print p, substr($1, 1, 1) == "l" ? "l" : $1, $6 }'
done >"$contents"
while read -r package mode path; do
    grep -qxF "$package $mode $path" "$contents" || fail "$package does not ship $path with mode $mode"
done <<EOF
librelacaobens1 -rw-r--r-- /usr/$libdir/librelacaobens.so.$version
librelacaobens1 l /usr/$libdir/librelacaobens.so.1
librelacaobens1 -rw-r--r-- /usr/share/doc/librelacaobens1/copyright
librelacaobens1 -rw-r--r-- /usr/share/doc/librelacaobens1/changelog.gz
librelacaobens-dev l /usr/$libdir/librelacaobens.so
librelacaobens-dev -rw-r--r-- /usr/include/relacaobens.h
librelacaobens-dev -rw-r--r-- /usr/$libdir/pkgconfig/relacaobens.pc
relacao-bens -rwxr-xr-x /usr/bin/relacao-bens
relacao-bens -rwxr-xr-x /usr/bin/atrio-host
relacao-bens -rwxr-xr-x /usr/bin/atrio-demo-db
relacao-bens -rwxr-xr-x /usr/lib/relacao-bens/build-qoci-plugin
relacao-bens -rw-r--r-- /etc/atrio/relacaobens.conf
relacao-bens -rw-r--r-- /usr/share/doc/relacao-bens/examples/relacaobens.conf
relacao-bens -rw-r--r-- /usr/share/man/pt_BR/man1/relacao-bens.1.gz
relacao-bens -rw-r--r-- /usr/share/man/man1/atrio-host.1.gz
relacao-bens -rw-r--r-- /usr/share/bash-completion/completions/relacao-bens
relacao-bens l /usr/share/bash-completion/completions/atrio-demo-db
EOF
grep -v ' /usr/\| /etc/atrio/\| /etc/$\| /$' "$contents" | grep . && fail "files outside /usr and /etc/atrio (above)"

# --- lintian: no error or warning that is not overridden (and justified in the README).
if ! lintian --fail-on error,warning --tag-display-limit 0 "${deb[@]}" >"$work/lintian.log" 2>&1; then
    fail "lintian finds errors or warnings:"
    cat "$work/lintian.log" >&2
fi

# --- Installed into a throwaway root. The Qt, SQLite and font packages are
# this machine's, not the root's: dependencies are not checked there.
root=$work/raiz
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
in_root() { dpkg --root="$root" --log=/dev/null --force-not-root --force-depends "$@"; }
in_root -i "${deb[@]}" >"$work/dpkg-install.log" 2>&1 || { cat "$work/dpkg-install.log" >&2; die "dpkg could not install the packages"; }
[ "$(stat -c %a "$root/etc/atrio/relacaobens.conf")" = 644 ] || fail "/etc/atrio/relacaobens.conf is not mode 644"
grep -Eq '^[[:space:]]*ATRIO_[A-Z]+_PASSWORD[[:space:]]*=[[:space:]]*[^[:space:]]' "$root/etc/atrio/relacaobens.conf" &&
    fail "/etc/atrio/relacaobens.conf ships a password"

bin=$root/usr/bin
for program in relacao-bens atrio-host atrio-demo-db; do
    readelf -d "$bin/$program" | grep -q 'RPATH\|RUNPATH' && fail "$program keeps a library search path: $(readelf -d "$bin/$program" | grep 'RPATH\|RUNPATH')"
    cmp -s <("$bin/$program" --help 2>&1) <("$build/$(case $program in relacao-bens) echo cli ;; atrio-host) echo host ;; *) echo demo ;; esac)/$program" --help 2>&1) ||
        fail "the installed $program --help differs from the built one's"
done

# A demo database, its synthetic report as a PDF, and the installation check
# through the module installed in the root (the loader names the file it ran).
"$bin/atrio-demo-db" --out "$work/demo" --assets 40 >"$work/demo.log" 2>&1 || { cat "$work/demo.log" >&2; die "the installed atrio-demo-db failed"; }
export ATRIO_PASSWORD=demo
"$bin/relacao-bens" --server "sqlite:$work/demo" --user DEMO --empresa 1 --formato sintetico --tipo todos \
    --pdf "$work/sintetico.pdf" 2>"$work/relacao-bens.log" || { cat "$work/relacao-bens.log" >&2; die "the installed relacao-bens wrote no PDF"; }
pdftotext "$work/sintetico.pdf" - | grep -q 'Relação de Bens' || fail "the PDF of the installed relacao-bens is not the report"
if ! LD_DEBUG=files "$bin/atrio-host" --verificar-instalacao --server "sqlite:$work/demo" --user DEMO --empresa 1 \
    >"$work/check.log" 2>"$work/check.err"; then
    cat "$work/check.log" >&2
    fail "the installed atrio-host's installation check failed"
fi
grep -q "calling init: $root/usr/$libdir/librelacaobens.so.1\$" "$work/check.err" ||
    fail "the installed atrio-host did not load the module installed with it: $(grep 'librelacaobens' "$work/check.err" | head -3)"

# A C host from the development files alone.
pc=(pkg-config --with-path="$root/usr/$libdir/pkgconfig" --define-variable=prefix="$root/usr")
module=$("${pc[@]}" --variable=module relacaobens) || fail "pkg-config does not know relacaobens"
[ "$module" = "$root/usr/$libdir/librelacaobens.so.1" ] || fail "relacaobens.pc names the module $module"
# shellcheck disable=SC2046
if cc -std=c99 -Wall -Werror -o "$work/pkgconfig_host" "$source/tests/install/pkgconfig_host.c" \
    $("${pc[@]}" --cflags --libs relacaobens) -ldl 2>"$work/cc.log"; then
    LD_LIBRARY_PATH="$root/usr/$libdir" "$work/pkgconfig_host" "$module" >/dev/null 2>"$work/host.err" ||
        fail "a host built with relacaobens.pc does not run: $(cat "$work/host.err")"
else
    fail "a host does not build with relacaobens.pc: $(cat "$work/cc.log")"
fi

# Where bash-completion and man look.
XDG_DATA_DIRS=$root/usr/share BASH_COMPLETION_USER_DIR=$work/nenhum bash -c \
    'source /usr/share/bash-completion/bash_completion && __load_completion atrio-demo-db && complete -p atrio-demo-db' \
    >/dev/null 2>&1 || fail "bash-completion does not find the installed completion of atrio-demo-db"
for lang in pt_BR.UTF-8 C.UTF-8; do
    page=$(LANG=$lang LC_ALL= MANPATH=$root/usr/share/man man -w relacao-bens 2>/dev/null)
    [[ $page == "$root/usr/share/man/"*"man1/relacao-bens.1.gz" ]] || fail "man -w relacao-bens under $lang: '$page'"
done

# --- Removed: only the configuration stays; purged: nothing.
left() { (cd "$root" && find . -mindepth 1 -path ./var -prune -o -print | LC_ALL=C sort | paste -sd ' '); }
in_root -r relacao-bens librelacaobens-dev librelacaobens1 >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log" >&2; die "dpkg could not remove the packages"; }
[ "$(left)" = "./etc ./etc/atrio ./etc/atrio/relacaobens.conf" ] || fail "removal left: $(left)"
in_root -P relacao-bens librelacaobens-dev librelacaobens1 >"$work/dpkg-purge.log" 2>&1 || { cat "$work/dpkg-purge.log" >&2; die "dpkg could not purge the packages"; }
[ -z "$(left)" ] || fail "purge left: $(left)"

if [ "$failures" -ne 0 ]; then
    echo "$failures packaging check(s) failed (work files in $work)" >&2
    exit 1
fi
echo "packages: built, lintian-clean, installed, run, removed and purged"
