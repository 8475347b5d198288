#!/usr/bin/env bash
# The peers' way through a zipped collection: each zip unpacked into a temporary folder,
# then `unadf -l` on the image in it. usage: peer_unzip_unadf.sh LIST (zip paths, one a line)
set -uo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
while IFS= read -r zip; do
    unzip -qq -o -d "$work/x" "$zip"
    for image in "$work"/x/*.adf; do
        unadf -l "$image" >/dev/null 2>&1
    done
    rm -rf "$work/x"
done <"$1"
