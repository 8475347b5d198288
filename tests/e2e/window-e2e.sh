#!/usr/bin/env bash
# End-to-end test of the real quarrow program. On its own Xvfb display, it drags three image
# files from a helper program onto the drop box with xdotool, clicks Save List, answers the
# save dialog with a name, and compares the saved file with what quarrow-list --crlf prints
# for the same files. It leaves a screenshot of the window with the listing in it.
#
# Usage: window-e2e.sh QUARROW QUARROW_LIST DRAG_SOURCE MAKE_IMAGES WORK_FOLDER SCREENSHOT
set -euo pipefail

quarrow=$1 quarrow_list=$2 drag_source=$3 make_images=$4 work=$5 screenshot=$6
e2e_name=window-e2e
source "$(dirname "$0")/e2e-lib.sh"
require_tools Xvfb xdotool import

rm -rf "$work"
mkdir -p "$work/images" "$work/out"
"$make_images" "$work/images"
files=("$work/images/work.adf" "$work/images/odd names.adf" "$work/images/blank.adf")

# Window geometry: with no window manager the form lands exactly at (233, 172); it is the
# 688 x 303 client area inside a 2-pixel border.
readonly window_left=233 window_top=172 window_width=692 window_height=307 border=2
readonly drop_x=$((window_left + border + 8 + 60)) drop_y=$((window_top + border + 8 + 12))    # drop box middle
readonly save_x=$((window_left + border + 32 + 37)) save_y=$((window_top + border + 48 + 12))  # Save List middle
readonly source_x=120 source_y=580                                                             # drag source middle

start_display

# The program starts in the output folder, where the save dialog opens.
(cd "$work/out" && exec "$quarrow") >"$work/quarrow.log" 2>&1 &
started+=($!)
"$drag_source" "${files[@]}" >"$work/drag-source.log" 2>&1 &
started+=($!)

[ -n "$(wait_for_window '^Quarrow$')" ] || fail "the Quarrow window did not appear"
[ -n "$(wait_for_window '^Quarrow drag source$')" ] || fail "the drag source did not appear"
sleep 0.5

drag_files "$source_x" "$source_y" "$drop_x" "$drop_y" "$work/drag-source.log"
import -window root -crop "${window_width}x${window_height}+${window_left}+${window_top}" +repage "$screenshot"

saved="$work/out/saved-listing.txt"
save_listing "$save_x" "$save_y" saved-listing "$saved"
"$quarrow_list" --crlf "${files[@]}" >"$work/expected.txt"
expect_same_listing "$work/expected.txt" "$saved"
echo "window-e2e: saved listing matches quarrow-list --crlf; screenshot: $screenshot"
