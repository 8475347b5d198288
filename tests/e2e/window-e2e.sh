#!/usr/bin/env bash
# End-to-end test of the real quarrow program. On its own Xvfb display, it drags three image
# files from a helper program onto the drop box with xdotool, clicks Save List, answers the
# save dialog with a name, and compares the saved file with what quarrow-list --crlf prints
# for the same files. It leaves a screenshot of the window with the listing in it. Then Find,
# from the keyboard: a match selected, Escape, a typed character in its place, saved and
# compared; and the box for a text that is nowhere.
# Then, with the output folder's file system full, it saves over that file again: the error
# box must appear (WORK_FOLDER/full-disk.png shows it) and the file must stay as it was. The
# output folder is a small tmpfs for that; where mounting is refused (it needs root) this
# second part is skipped.
#
# Usage: window-e2e.sh QUARROW QUARROW_LIST DRAG_SOURCE MAKE_IMAGES WORK_FOLDER SCREENSHOT
set -euo pipefail

quarrow=$1 quarrow_list=$2 drag_source=$3 make_images=$4 work=$5 screenshot=$6
e2e_name=window-e2e
source "$(dirname "$0")/e2e-lib.sh"
require_tools Xvfb xdotool import

umount -l "$work/out" 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work/images" "$work/out"
"$make_images" "$work/images"
files=("$work/images/work.adf" "$work/images/odd names.adf" "$work/images/blank.adf")

# Window geometry: with no window manager the form lands exactly at (233, 172); it is the
# 688 x 303 client area inside a 2-pixel border.
readonly window_left=233 window_top=172 window_width=692 window_height=307 border=2
readonly drop_x=$((window_left + border + 8 + 60)) drop_y=$((window_top + border + 8 + 12))    # drop box middle
readonly save_x=$((window_left + border + 32 + 37)) save_y=$((window_top + border + 48 + 12))  # Save List middle
readonly listing_x=$((window_left + border + 144 + 270)) listing_y=$((window_top + border + 280))  # listing, low
readonly source_x=120 source_y=580                                                             # drag source middle

full_disk=skipped
if mount -t tmpfs -o size=1m tmpfs "$work/out" 2>"$work/mount.log"; then
    mounted+=("$work/out")
    full_disk=run
else
    echo "window-e2e: cannot mount a tmpfs on the output folder ($(cat "$work/mount.log")); the full-disk save is skipped" >&2
fi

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

# Save List: the dialog opens with results.txt selected; a typed name replaces it.
saved="$work/out/saved-listing.txt"
save_listing "$save_x" "$save_y" saved-listing "$saved"
"$quarrow_list" --crlf "${files[@]}" >"$work/expected.txt"
expect_same_listing "$work/expected.txt" "$saved"
echo "window-e2e: saved listing matches quarrow-list --crlf; screenshot: $screenshot"

# Find, from the keyboard: Ctrl+F in the listing, the escape the listing shows for the bell
# byte in a name, Enter, Escape back to the listing, a typed character. Save List writes the
# listing with that character in place of the byte, and nothing else changed.
xdotool mousemove "$listing_x" "$listing_y" click 1
sleep 0.3
xdotool key ctrl+f
find_dialog=$(wait_for_window '^Find$')
[ -n "$find_dialog" ] || fail "Ctrl+F did not open the Find dialog"
sleep 0.3
xdotool type --delay 20 '\x07'
xdotool key Return
sleep 0.3
import -window root "$work/find.png" 2>/dev/null || true
xdotool key Escape
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Find$')" ] || fail "Escape did not close the Find dialog"
xdotool type --delay 20 'X'
sleep 0.3
found="$work/out/found-listing.txt"
save_listing "$save_x" "$save_y" found-listing "$found"
LC_ALL=C sed 's/\x07/X/' "$work/expected.txt" >"$work/expected-found.txt"
cmp -s "$work/expected.txt" "$work/expected-found.txt" && fail "the listing holds no bell byte to find"
expect_same_listing "$work/expected-found.txt" "$found"
# A text that is nowhere in the listing: the box says so, and the listing stays as it was.
xdotool mousemove "$listing_x" "$listing_y" click 1
sleep 0.3
xdotool key ctrl+f
[ -n "$(wait_for_window '^Find$')" ] || fail "Ctrl+F did not open the Find dialog again"
sleep 0.3
xdotool type --delay 20 'nowhere'
xdotool key Return
wait_for_message_box || fail "no box for a text that does not occur"
import -window root "$work/cannot-find.png" 2>/dev/null || true
xdotool key Return
sleep 0.3
xdotool key Escape
rm -f "$found"
save_listing "$save_x" "$save_y" found-listing "$found"
expect_same_listing "$work/expected-found.txt" "$found"
rm -f "$found"
echo "window-e2e: Find selected the shown escape, Escape and a typed character replaced it; a missing text opened its box"

[ "$full_disk" = run ] || exit 0
# Nothing fits any more: saving over the listing must fail and keep it.
sleep 0.5
dd if=/dev/zero of="$work/out/filler" bs=4096 2>/dev/null || true
[ "$(df --output=avail "$work/out" | tail -n 1 | tr -d ' ')" -eq 0 ] || fail "the output folder's file system is not full"
save_as "$save_x" "$save_y" saved-listing
wait_for_message_box || fail "no error box after saving to a full disk"
import -window root "$work/full-disk.png" 2>/dev/null || true
xdotool key Return
cmp "$work/expected.txt" "$saved" || fail "saving to a full disk changed the listing saved before"
left=$(cd "$work/out" && ls -A | tr '\n' ' ')
[ "$left" = "filler saved-listing.txt " ] || fail "saving to a full disk left files behind: $left"
echo "window-e2e: a save to a full disk kept the listing saved before and showed an error box"
