#!/usr/bin/env bash
# Makes the LhA fixtures with a real LhA tool (jlha, Debian's jlha-utils) from the images the
# tests' builder makes: images.lha, and latin1-names.lha, whose second name jlha stores in
# Latin-1 as Amiga LhA does ("\xC4rger.adf").
# Usage: tests/collection/data/make-lha.sh BUILD_DIR (with write-fixture-images built).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$1/tests/collection/write-fixture-images" "$work"
(cd "$work" && jlha aq images.lha games.adf blank.adf disks/work.adf)
cp "$work/images.lha" "$here/images.lha"
mkdir "$work/latin1"
cp "$work/games.adf" "$work/latin1/a.adf"
cp "$work/disks/work.adf" "$work/latin1/Ärger.adf"
cp "$work/blank.adf" "$work/latin1/z.adf"
(cd "$work/latin1" && LC_ALL=C.UTF-8 jlha aq ../latin1-names.lha a.adf Ärger.adf z.adf)
# jlha writes the name's Latin-1 byte, which is what the fixture is for.
grep -q $'\xC4rger' "$work/latin1-names.lha"
cp "$work/latin1-names.lha" "$here/latin1-names.lha"
