#!/usr/bin/env bash
# Checks quarrow.exe's resources: the icon, the version resource with the project's version,
# and the manifest asking for common controls 6 and per-monitor DPI awareness.
# Usage: check-resources.sh QUARROW_EXE VERSION
set -euo pipefail
exe=$1 version=$2
resources=$(x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc)
manifest=$(strings "$exe")
failed=0
expect() {
    if ! grep -qE -- "$2" <<<"$3"; then
        echo "check-resources: $1 is missing from $exe" >&2
        failed=1
    fi
}
expect "the icon" '"MAINICON" 14 /\* RT_GROUP_ICON \*/' "$resources"
expect "the version resource" "FILEVERSION ${version//./, }, 0" "$resources"
expect "the manifest" '^1 24 /\* RT_MANIFEST \*/' "$resources"
expect "common controls 6 in the manifest" 'name="Microsoft.Windows.Common-Controls" version="6\.0\.0\.0"' "$manifest"
expect "per-monitor DPI awareness in the manifest" '<dpiAwareness[^>]*>PerMonitorV2' "$manifest"
[ "$failed" -eq 0 ] && echo "check-resources: icon, version $version and manifest present"
exit "$failed"
