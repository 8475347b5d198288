#!/usr/bin/env bash
# Makes the 7z fixtures libarchive cannot write, with 7-Zip (Debian's p7zip-full), from the
# images the tests' builder makes: encrypted-index.7z (its index encrypted too, -mhe),
# encrypted-data.7z (members encrypted, index readable), deflate64.7z (a method libarchive
# does not decode) and bomb.7z (80 MiB of zeros in 12 KB, then an image, in one solid block).
# The passphrase is "quarrow".
# Usage: tests/collection/data/make-7z.sh BUILD_DIR (with write-fixture-images built).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$1/tests/collection/write-fixture-images" "$work"
cd "$work"
cp disks/work.adf work.adf
7z a -bd -pquarrow -mhe=on encrypted-index.7z games.adf >/dev/null
7z a -bd -pquarrow encrypted-data.7z games.adf work.adf >/dev/null
7z a -bd -m0=Deflate64 deflate64.7z games.adf >/dev/null
head -c $((80 << 20)) /dev/zero >a-zeros.bin
cp games.adf b.adf
7z a -bd -ms=on bomb.7z a-zeros.bin b.adf >/dev/null
# 7-Zip orders the members by name: the zeros come first.
7z l -slt bomb.7z | grep '^Path = ' | head -n 2 | tail -n 1 | grep -qx 'Path = a-zeros.bin'
cp encrypted-index.7z encrypted-data.7z deflate64.7z bomb.7z "$here/"
