#!/usr/bin/env bash
# scripts/notices on link maps: which stanzas the archives in a map call for, on Linux and
# for the MinGW-w64 exes, the libraries coming with archive support, an archive the table
# does not know, a stanza missing from the notices, a stale version, the licence texts the
# Debian package points at and the Windows zip carries in full, and quarrow-list's own map
# from this build.
# Usage: notices-test.sh [QUARROW_LIST_MAP]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
notices="$here/../../scripts/notices"
own_map=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "notices-test: $*" >&2; failures=$((failures + 1)); }

# map FILE ARCHIVE...: a link map whose archive members come from these archives.
map() {
    local file=$1 archive
    shift
    {
        echo "Archive member included to satisfy reference by file (symbol)"
        echo
        for archive in "$@"; do
            echo "$archive(member.o)"
            echo "                              main.o (symbol)"
        done
        echo
        echo "Discarded input sections"
        echo
        echo " .text          0x0000000000000000        0x0 /usr/lib/x86_64-linux-gnu/libnotlinked.a(x.o)"
    } >"$file"
}

# The stanzas an assembled file holds, by name, one line.
stanzas() { sed -n 's|^Files: \([a-z0-9-]*\)/\*$|\1|p' "$1" | tr '\n' ' ' | sed 's/ $//'; }

gcc=/usr/lib/gcc/x86_64-linux-gnu/12 lib=/usr/lib/x86_64-linux-gnu
mingw_gcc=/usr/lib/gcc/x86_64-w64-mingw32/12-posix mingw=/usr/x86_64-w64-mingw32/lib
mingw_libs=/root/.cache/quarrow/mingw-libs/libarchive-3.6.2_bzip2-1.0.8_xz-utils-5.4.1/lib
while IFS='|' read -r what expected archives; do
    # shellcheck disable=SC2086
    map "$work/case.map" $archives
    if ! "$notices" assemble "$work/notices" /dev/null "$work/case.map" 2>"$work/err"; then
        fail "$what: assemble failed: $(cat "$work/err")"
        continue
    fi
    [ "$(stanzas "$work/notices")" = "$expected" ] || fail "$what: stanzas '$(stanzas "$work/notices")', not '$expected'"
    "$notices" check "$work/notices" "$work/case.map" >/dev/null 2>"$work/err" || fail "$what: check failed: $(cat "$work/err")"
done <<CASES
quarrow-list on Linux|gcc-runtime glibc icu|build/core/libquarrow_core_static_icu.a $gcc/../../../x86_64-linux-gnu/libc.a $gcc/libgcc.a $gcc/libgcc_eh.a $gcc/libstdc++.a $lib/libicui18n.a $lib/libicuuc.a $lib/libm-2.36.a
archive support|bzip2 libarchive nettle xz zlib zstd|$lib/libarchive.a $lib/libz.a $lib/libbz2.a $lib/liblzma.a $lib/libzstd.a $lib/libnettle.a
the exes|gcc-runtime mingw-w64-runtime winpthreads|$mingw_gcc/libgcc.a $mingw_gcc/libgcc_eh.a $mingw_gcc/libstdc++.a $mingw/libkernel32.a $mingw/libmingw32.a $mingw/libmingwex.a $mingw/libmsvcrt.a $mingw/libpthread.a $mingw/libshell32.a libquarrow_core.a CMakeFiles/quarrow.dir/objects.a
archive support in the exes (scripts/windows-libs)|bzip2 libarchive xz zlib|$mingw_libs/libarchive_static.a $mingw_libs/libbz2.a $mingw_libs/liblzma.a $mingw/libz.a $mingw/libbcrypt.a libquarrow_collection.a
the DMS decoders (third_party/xdms), on Linux and in the exes|xdms|libquarrow_collection.a build/third_party/xdms/libxdms.a ../third_party/xdms/libxdms.a
only Quarrow's own and Windows' DLLs||libquarrow_win32.a $mingw/libuser32.a $mingw/libgdi32.a $mingw/libcomdlg32.a
CASES

# An archive the table does not know stops both, named.
map "$work/unknown.map" "$lib/libicuuc.a" "$lib/libunheardof.a"
if "$notices" assemble "$work/notices" /dev/null "$work/unknown.map" 2>"$work/err"; then
    fail "an unknown archive was assembled without complaint"
fi
grep -qF "$lib/libunheardof.a" "$work/err" || fail "the unknown archive was not named: $(cat "$work/err")"
"$notices" check "$here/../../packaging/linux/copyright" "$work/unknown.map" 2>/dev/null && fail "check passed an unknown archive"

# Notices without a needed stanza fail the check, which names it.
while IFS='|' read -r name archive; do
    map "$work/$name.map" "$archive" "$gcc/libstdc++.a"
    "$notices" assemble "$work/notices" /dev/null "$work/$name.map"
    sed "/^Files: $name\/\*\$/,/^\$/d" "$work/notices" >"$work/without-$name"
    if "$notices" check "$work/without-$name" "$work/$name.map" 2>"$work/err"; then
        fail "notices without the stanza of $name passed the check"
    fi
    grep -q "lacks the stanzas of: $name" "$work/err" || fail "the missing stanza of $name was not named: $(cat "$work/err")"
done <<STANZAS
icu|$lib/libicuuc.a
xdms|build/third_party/xdms/libxdms.a
STANZAS
# icu.map serves the stale version's case below.
"$notices" assemble "$work/notices" /dev/null "$work/icu.map"

# A stanza whose version is not that of the installed package it names fails the check.
if dpkg-query -W libicu-dev >/dev/null 2>&1; then
    sed 's/^\(Comment: ICU \)[0-9.]*/\11.0/' "$work/notices" >"$work/stale"
    if "$notices" check "$work/stale" "$work/icu.map" 2>"$work/err"; then
        fail "a stale ICU version passed the check"
    fi
    grep -q "icu: the stanza says 1.0, libicu-dev is" "$work/err" || fail "the stale version was not named: $(cat "$work/err")"
fi

# The Debian package's copyright points at Debian's common licences and does not carry their
# texts (Debian's policy, which lintian enforces); each file it points at exists.
map "$work/linux.map" "$gcc/libstdc++.a" "$lib/libc.a" "$lib/libarchive.a" "$lib/libnettle.a"
"$notices" assemble "$work/copyright" /dev/null "$work/linux.map"
pointed=$(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$work/copyright" | sort -u | tr '\n' ' ')
[ "$pointed" = "/usr/share/common-licenses/Apache-2.0 /usr/share/common-licenses/CC0-1.0 /usr/share/common-licenses/GPL-3 /usr/share/common-licenses/LGPL-2.1 /usr/share/common-licenses/LGPL-3 " ] ||
    fail "the copyright points at '$pointed'"
for file in $pointed; do
    [ -f "$file" ] || fail "the copyright points at $file, which is not there"
done
grep -q '^License: GPL-3$' "$work/copyright" && fail "the copyright carries the GPL's text, which Debian keeps in common-licenses"

# The Windows zip's notices (--full-texts) carry the full text of every licence they refer
# to, as Debian's common-licenses has it, and point at nothing of a Linux system.
map "$work/exes.map" "$mingw_gcc/libstdc++.a" "$mingw/libmingw32.a" "$mingw/libpthread.a" \
    "$mingw_libs/libarchive_static.a" "$mingw_libs/libbz2.a" "$mingw_libs/liblzma.a" "$mingw/libz.a"
"$notices" assemble --full-texts "$work/zip" /dev/null "$work/exes.map"
"$notices" check --full-texts "$work/zip" "$work/exes.map" >/dev/null 2>"$work/err" ||
    fail "the zip's notices fail their check: $(cat "$work/err")"
grep -n '/usr/share\|On Debian systems\|on Linux' "$work/zip" && fail "the zip's notices speak of a Linux system"
# Paragraphs of their own: after an empty line, where a stanza's License follows its Copyright.
texts=$(awk 'previous == "" && /^License: / { print $2 } { previous = $0 }' "$work/zip" | tr '\n' ' ')
[ "$texts" = "GPL-3 Apache-2.0 CC0-1.0 GPL-2 " ] || fail "the zip's notices carry the texts of '$texts'"
for licence in $texts; do
    # The paragraph's lines, unindented, are the text's, an empty line standing as ".".
    diff <(sed 's/[[:space:]]*$//; s/^$/./' "/usr/share/common-licenses/$licence") \
         <(awk -v start="License: $licence" '$0 == start { inside = 1; next } inside && $0 == "" { exit } inside' "$work/zip" |
               sed 's/^ //') >/dev/null || fail "the zip's $licence differs from /usr/share/common-licenses/$licence"
    grep -qF "under \"License: $licence\"" "$work/zip" || fail "nothing in the zip's notices says where $licence is"
done

# What keeps notices from standing alone fails the full-text check, which says why: a
# pointer into common-licenses, a stanza written for the Linux program, a reference left
# unexpanded, a licence text cut short or left out.
while IFS='|' read -r what edit reason; do
    sed "$edit" "$work/zip" >"$work/faulty"
    if "$notices" check --full-texts "$work/faulty" "$work/exes.map" >/dev/null 2>"$work/err"; then
        fail "$what passed the full-text check"
    elif ! grep -qF "$reason" "$work/err"; then
        fail "$what: the check did not say '$reason': $(cat "$work/err")"
    fi
done <<CASES
a pointer into common-licenses|s#at the end of this file, under "License: GPL-3"#in /usr/share/common-licenses/GPL-3#|speaks of a Linux system:  in /usr/share/common-licenses/GPL-3;
the Linux program named|1i Comment: linked statically into quarrow-list on Linux.|speaks of a Linux system: Comment: linked statically into quarrow-list on Linux.
a reference left unexpanded|s#at the end of this file, under "License: GPL-2"#{{GPL-2}}#|left unexpanded
the GPL without its last line|/^License: GPL-3$/,/^$/{/why-not-lgpl/d}|the text of GPL-3 is not there in full
the Apache licence left out|/^License: Apache-2.0$/,/^$/d|the text of Apache-2.0 is not there in full
CASES

# This build's quarrow-list: its map calls only for stanzas that exist, and they assemble.
if [ -n "$own_map" ]; then
    "$notices" assemble "$work/own" /dev/null "$own_map" || fail "quarrow-list's own map does not assemble"
    "$notices" check "$work/own" "$own_map" >/dev/null || fail "quarrow-list's own notices do not pass the check"
fi

[ "$failures" -eq 0 ] && echo "notices-test: passed"
exit "$failures"
