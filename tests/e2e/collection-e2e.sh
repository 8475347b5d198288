#!/usr/bin/env bash
# End-to-end test of folders and archives dropped on the real quarrow program, on its own
# Xvfb display with real drags from a helper program. It drags a folder holding images, a
# subfolder and a zip, then a zip alone, saves the listing and compares it with what
# quarrow-list --crlf prints for the same two arguments. Then one zip of 5,000 images, more
# than the drop's reading lets wait for the window: the drop ends and its saved listing is
# quarrow-list --crlf's for the zip. Then, on a cleared listing, it drags
# a folder of many zipped images, waits for the progress dialog, saves a screenshot of it and
# presses Escape: fewer reports than images are kept, whole and in order, and Save List
# still works. Last, during another long drop, it starts openbox and closes the window
# through it (wmctrl): the program must end within 5 seconds, with status 0, writing nothing.
#
# Usage: collection-e2e.sh QUARROW QUARROW_LIST DRAG_SOURCE MAKE_COLLECTIONS WORK_FOLDER SCREENSHOT
set -euo pipefail

quarrow=$1 quarrow_list=$2 drag_source=$3 make_collections=$4 work=$5 screenshot=$6
e2e_name=collection-e2e
source "$(dirname "$0")/e2e-lib.sh"
require_tools Xvfb xdotool import openbox wmctrl

# Enough zipped images that the drop is still being read well after its dialog shows.
readonly many_count=20000

rm -rf "$work"
mkdir -p "$work/files" "$work/out"
"$make_collections" "$work/files" "$many_count"

# Window geometry as in window-e2e.sh: with no window manager the form lands at (233, 172).
readonly window_left=233 window_top=172 border=2
readonly drop_x=$((window_left + border + 8 + 60)) drop_y=$((window_top + border + 8 + 12))     # drop box middle
readonly save_x=$((window_left + border + 32 + 37)) save_y=$((window_top + border + 48 + 12))   # Save List middle
readonly clear_x=$((window_left + border + 32 + 37)) clear_y=$((window_top + border + 80 + 12)) # Clear List middle
readonly source_x=120 source_y=580                                                              # drag source middle

start_display

(cd "$work/out" && exec "$quarrow") >"$work/quarrow.log" 2>&1 &
quarrow_pid=$!
started+=("$quarrow_pid")
[ -n "$(wait_for_window '^Quarrow$')" ] || fail "the Quarrow window did not appear"
main_window=$(wait_for_window '^Quarrow$')

# drag FILE...: a drag source of its own for each drag, dragged onto the drop box.
source_pid=
drag() {
    if [ -n "$source_pid" ]; then
        kill "$source_pid" 2>/dev/null || true
        wait "$source_pid" 2>/dev/null || true
    fi
    "$drag_source" "$@" >"$work/drag-source.log" 2>&1 &
    source_pid=$!
    started+=("$source_pid")
    [ -n "$(wait_for_window '^Quarrow drag source$')" ] || fail "the drag source did not appear"
    sleep 0.5
    drag_files "$source_x" "$source_y" "$drop_x" "$drop_y" "$work/drag-source.log"
}

# The id of a visible window titled quarrow other than the main window (a dialog or a box).
other_window() {
    xdotool search --onlyvisible --name '^quarrow$' 2>/dev/null | grep -vx "$main_window" | head -n 1 || true
}

set_folder="$work/files/set" alone="$work/files/alone.zip" many="$work/files/many" large="$work/files/large.zip"

drag "$set_folder"
drag "$alone"
[ -z "$(other_window)" ] || fail "a box or dialog is open after the folder and the zip were dropped"
save_listing "$save_x" "$save_y" collections "$work/out/collections.txt"
"$quarrow_list" --crlf "$set_folder" "$alone" >"$work/expected.txt"
expect_same_listing "$work/expected.txt" "$work/out/collections.txt"
echo "collection-e2e: a folder and a zip dropped: the saved listing matches quarrow-list --crlf"

# One zip of many images: its progress dialog, if the drop lasts long enough to show one,
# goes once every report is in.
xdotool mousemove "$clear_x" "$clear_y" click 1
sleep 0.5
drag "$large"
for _ in $(seq 30); do
    [ -n "$(other_window)" ] && break
    sleep 0.1
done
for _ in $(seq 600); do
    [ -z "$(other_window)" ] && break
    sleep 0.1
done
[ -z "$(other_window)" ] || fail "the drop of one zip of 5,000 images did not end within a minute"
save_listing "$save_x" "$save_y" large "$work/out/large.txt"
"$quarrow_list" --crlf "$large" >"$work/large-expected.txt"
expect_same_listing "$work/large-expected.txt" "$work/out/large.txt"
echo "collection-e2e: one zip of 5,000 images dropped: the drop ended and its listing matches quarrow-list --crlf"

# A long drop, cancelled from its progress dialog.
xdotool mousemove "$clear_x" "$clear_y" click 1
sleep 0.5
drag "$many"
dialog=
for _ in $(seq 100); do
    dialog=$(other_window)
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "no progress dialog during a drop of $many_count zipped images"
sleep 0.5
import -window root "$work/during-drop.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$screenshot"
xdotool windowfocus --sync "$dialog"
xdotool key Escape
for _ in $(seq 100); do
    [ -z "$(other_window)" ] && break
    sleep 0.1
done
[ -z "$(other_window)" ] || fail "the progress dialog stayed after Escape"

save_listing "$save_x" "$save_y" cancelled "$work/out/cancelled.txt"
"$quarrow_list" --crlf "$many" >"$work/many-expected.txt"
kept=$(grep -c "Disk Label: Games" "$work/out/cancelled.txt" || true)
if [ "$kept" -eq 0 ] || [ "$kept" -ge "$many_count" ]; then
    fail "a cancelled drop of $many_count images kept $kept reports"
fi
head -c "$(stat -c %s "$work/out/cancelled.txt")" "$work/many-expected.txt" | cmp - "$work/out/cancelled.txt" ||
    fail "the reports kept after Cancel are not quarrow-list's first ones"
echo "collection-e2e: a drop of $many_count zipped images cancelled with $kept reports kept; Save List works;" \
    "progress dialog: $screenshot"

# Closed from the window manager's frame during a long drop, while the progress dialog is open.
drag "$many" "$many"
for _ in $(seq 100); do
    [ -n "$(other_window)" ] && break
    sleep 0.1
done
[ -n "$(other_window)" ] || fail "no progress dialog during the second long drop"
openbox >"$work/openbox.log" 2>&1 &
started+=($!)
sleep 1
wmctrl -i -c "$main_window"
for _ in $(seq 50); do
    kill -0 "$quarrow_pid" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$quarrow_pid" 2>/dev/null || fail "quarrow still runs 5 s after its window was closed during a drop"
status=0
wait "$quarrow_pid" || status=$?
[ "$status" -eq 0 ] || fail "quarrow ended with status $status after its window was closed during a drop"
left=$(cd "$work/out" && ls -A | tr '\n' ' ')
[ "$left" = "cancelled.txt collections.txt large.txt " ] || fail "closing during a drop left files: $left"
echo "collection-e2e: closed from its frame during a long drop, quarrow ended within 5 s with status 0"
