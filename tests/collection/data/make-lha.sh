#!/usr/bin/env bash
# Makes images.lha with a real LhA tool (jlha, Debian's jlha-utils) from the images the tests'
# builder makes. Usage: tests/collection/data/make-lha.sh BUILD_DIR (with write-fixture-images built).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$1/tests/collection/write-fixture-images" "$work"
(cd "$work" && jlha aq images.lha games.adf blank.adf disks/work.adf)
cp "$work/images.lha" "$here/images.lha"
