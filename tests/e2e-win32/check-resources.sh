#!/usr/bin/env bash
# Checks the exes' resources: in both, a version resource with the project's version, the
# product, a description and the copyright; in quarrow.exe, the icon at every size Windows
# picks from, up to 256 pixels stored as PNG, and the manifest asking for common controls 6
# and per-monitor DPI awareness.
# Usage: check-resources.sh QUARROW_EXE QUARROW_LIST_EXE VERSION
set -euo pipefail
window_exe=$1 list_exe=$2 version=$3
failed=0
expect() {
    if ! grep -qE -- "$2" <<<"$3"; then
        echo "check-resources: $1 is missing from $4" >&2
        failed=1
    fi
}

for exe in "$window_exe" "$list_exe"; do
    resources=$(x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc)
    name=$(basename "$exe")
    expect "the version resource" "FILEVERSION ${version//./, }, 0" "$resources" "$name"
    expect "the product version" "PRODUCTVERSION ${version//./, }, 0" "$resources" "$name"
    expect "the product name" 'VALUE "ProductName", "Quarrow"' "$resources" "$name"
    expect "the file version" "VALUE \"FileVersion\", \"${version//./\\.}\"" "$resources" "$name"
    expect "the description" 'VALUE "FileDescription", "[^"]+"' "$resources" "$name"
    expect "the copyright" 'VALUE "LegalCopyright", "Copyright \(C\) [0-9]{4} The Quarrow developers' "$resources" "$name"
    expect "its own file name" "VALUE \"OriginalFilename\", \"$name\"" "$resources" "$name"
done

resources=$(x86_64-w64-mingw32-windres -J coff -i "$window_exe" -O rc)
expect "the icon" '"MAINICON" 14 /\* RT_GROUP_ICON \*/' "$resources" "$window_exe"
# The icon group's entries, one line each: "\WIDTH\HEIGHT\000\000", planes, bits, bytes, index
# (the sizes in octal; 256 is written as 0).
entries=$(sed -n '/"MAINICON" 14/,/^END/p' <<<"$resources" | grep -o '^ *"\\[0-7]*\\[0-7]*' | tr -d ' "' || true)
for size in 16 24 32 48 64 128 0; do
    octal=$(printf '\\%03o\\%03o' "$size" "$size")
    grep -qxF -- "$octal" <<<"$entries" || { echo "check-resources: the icon has no ${size/#0/256}-pixel image" >&2; failed=1; }
done
# The 256-pixel image as PNG: its signature and a header 256 pixels wide and high.
png_256=89504e470d0a1a0a0000000d494844520000010000000100
if ! od -An -tx1 -v "$window_exe" | tr -d ' \n' | grep "$png_256" >/dev/null; then
    echo "check-resources: the 256-pixel icon is not stored as PNG in $window_exe" >&2
    failed=1
fi
expect "the manifest" '^1 24 /\* RT_MANIFEST \*/' "$resources" "$window_exe"
manifest=$(strings "$window_exe")
expect "common controls 6 in the manifest" 'name="Microsoft.Windows.Common-Controls" version="6\.0\.0\.0"' "$manifest" "$window_exe"
expect "per-monitor DPI awareness in the manifest" '<dpiAwareness[^>]*>PerMonitorV2' "$manifest" "$window_exe"
[ "$failed" -eq 0 ] && echo "check-resources: versions $version, copyright, icon at 16 to 256 pixels and manifest present"
exit "$failed"
