#!/usr/bin/env bash
# End-to-end test of the real quarrow program. On its own Xvfb display, it drags three image
# files from a helper program onto the drop box with xdotool, clicks Save List, answers the
# save dialog with a name, and compares the saved file with what quarrow-list --crlf prints
# for the same files. It leaves a screenshot of the window with the listing in it.
# Then, with the output folder's file system full, it saves over that file again: the error
# box must appear (WORK_FOLDER/full-disk.png shows it) and the file must stay as it was. The
# output folder is a small tmpfs for that; where mounting is refused (it needs root) this
# second part is skipped.
#
# Usage: window-e2e.sh QUARROW QUARROW_LIST DRAG_SOURCE MAKE_IMAGES WORK_FOLDER SCREENSHOT
set -euo pipefail

quarrow=$1 quarrow_list=$2 drag_source=$3 make_images=$4 work=$5 screenshot=$6

for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "window-e2e: $tool is missing; install the e2e packages (scripts/deps e2e)" >&2
        exit 1
    fi
done

umount -l "$work/out" 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work/images" "$work/out"
"$make_images" "$work/images"
files=("$work/images/work.adf" "$work/images/odd names.adf" "$work/images/blank.adf")

# Window geometry: the window's client area is placed at (233, 172) and, with no window
# manager, lands exactly there.
readonly window_left=233 window_top=172 window_width=688 window_height=303
readonly drop_x=$((window_left + 8 + 60)) drop_y=$((window_top + 8 + 12))       # drop box middle
readonly save_x=$((window_left + 32 + 37)) save_y=$((window_top + 48 + 12))     # Save List middle
readonly source_x=120 source_y=580                                              # drag source middle

started=()
mounted=()
finish() {
    local pid folder
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    for folder in "${mounted[@]}"; do
        umount -l "$folder" 2>/dev/null || true
    done
}
trap finish EXIT

full_disk=skipped
if mount -t tmpfs -o size=1m tmpfs "$work/out" 2>"$work/mount.log"; then
    mounted+=("$work/out")
    full_disk=run
else
    echo "window-e2e: cannot mount a tmpfs on the output folder ($(cat "$work/mount.log")); the full-disk save is skipped" >&2
fi

fail() {
    echo "window-e2e: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null || true
    echo "window-e2e: screen at failure: $work/failure.png" >&2
    exit 1
}

# Waits up to 20 s for a visible window whose name matches (case-insensitively) and prints its id.
wait_for_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1 || true
}

# Waits up to 10 s for a message box: a second window titled quarrow beside the main window.
wait_for_message_box() {
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --name '^quarrow$' | wc -l)" -ge 2 ] && return 0
        sleep 0.1
    done
    return 1
}

# Clicks Save List and answers the dialog with the name. Return first closes the name box's
# list of completions if it opened, so it is pressed until the dialog is gone.
save_as() {
    xdotool mousemove "$save_x" "$save_y" click 1
    local dialog
    dialog=$(wait_for_window '^Save As$')
    [ -n "$dialog" ] || fail "the save dialog did not appear"
    xdotool windowfocus --sync "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    for _ in 1 2 3; do
        sleep 0.5
        [ -n "$(xdotool search --onlyvisible --name '^Save As$')" ] || return 0
        xdotool key Return
    done
    sleep 0.5
    [ -z "$(xdotool search --onlyvisible --name '^Save As$')" ] || fail "the save dialog did not close"
}

# Xvfb picks a free display number itself and writes it to the given descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start (see $work/xvfb.log)"
export DISPLAY=":$(head -n 1 "$work/display")"

# The Qt save dialog, not a desktop's own; the same sorting locale for both programs.
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP
export QT_QPA_PLATFORM=xcb

# The program starts in the output folder, where the save dialog opens.
(cd "$work/out" && exec "$quarrow") >"$work/quarrow.log" 2>&1 &
started+=($!)
"$drag_source" "${files[@]}" >"$work/drag-source.log" 2>&1 &
started+=($!)

[ -n "$(wait_for_window '^Quarrow$')" ] || fail "the Quarrow window did not appear"
[ -n "$(wait_for_window '^Quarrow drag source$')" ] || fail "the drag source did not appear"
sleep 0.5

# The drag: press in the source, move a little inside it to start the drag, go over the
# drop box in steps, move a pixel more there and wait for the drop to be taken before releasing.
xdotool mousemove "$source_x" "$source_y"
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove $((source_x + 5)) $((source_y - 5))
sleep 0.1
xdotool mousemove $((source_x + 15)) $((source_y - 15))
sleep 0.1
from_x=$((source_x + 15)) from_y=$((source_y - 15))
for step in $(seq 1 10); do
    xdotool mousemove $((from_x + (drop_x - from_x) * step / 10)) $((from_y + (drop_y - from_y) * step / 10))
    sleep 0.05
done
xdotool mousemove $((drop_x + 1)) $((drop_y + 1))
sleep 0.3
xdotool mouseup 1

for _ in $(seq 100); do
    grep -q "taken" "$work/drag-source.log" && break
    sleep 0.1
done
grep -qx "taken as copy" "$work/drag-source.log" || fail "the drop was not taken as a copy: $(cat "$work/drag-source.log")"
sleep 1

import -window root -crop "${window_width}x${window_height}+${window_left}+${window_top}" +repage "$screenshot"

# Save List: the dialog opens with results.txt selected; a typed name replaces it, and the
# default suffix .txt is added.
save_as "saved-listing"

saved="$work/out/saved-listing.txt"
for _ in $(seq 100); do
    [ -f "$saved" ] && break
    sleep 0.1
done
[ -f "$saved" ] || fail "Save List wrote no file"

# The "File saved as" box.
wait_for_message_box || fail "no message after saving"
xdotool key Return

"$quarrow_list" --crlf "${files[@]}" >"$work/expected.txt"
if ! cmp "$work/expected.txt" "$saved"; then
    diff <(od -c "$work/expected.txt") <(od -c "$saved") | head -n 40 >&2 || true
    fail "the saved listing differs from quarrow-list --crlf"
fi
echo "window-e2e: saved listing matches quarrow-list --crlf; screenshot: $screenshot"

[ "$full_disk" = run ] || exit 0
# Nothing fits any more: saving over the listing must fail and keep it.
sleep 0.5
dd if=/dev/zero of="$work/out/filler" bs=4096 2>/dev/null || true
[ "$(df --output=avail "$work/out" | tail -n 1 | tr -d ' ')" -eq 0 ] || fail "the output folder's file system is not full"
save_as "saved-listing"
wait_for_message_box || fail "no error box after saving to a full disk"
import -window root "$work/full-disk.png" 2>/dev/null || true
xdotool key Return
cmp "$work/expected.txt" "$saved" || fail "saving to a full disk changed the listing saved before"
left=$(cd "$work/out" && ls -A | tr '\n' ' ')
[ "$left" = "filler saved-listing.txt " ] || fail "saving to a full disk left files behind: $left"
echo "window-e2e: a save to a full disk kept the listing saved before and showed an error box"
