#!/usr/bin/env bash
# End-to-end test of the real quarrow program. On its own Xvfb display, it drags three image
# files from a helper program onto the drop box with xdotool, clicks Save List, answers the
# save dialog with a name, and compares the saved file with what quarrow-list --crlf prints
# for the same files. It leaves a screenshot of the window with the listing in it.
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
finish() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap finish EXIT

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
xdotool mousemove "$save_x" "$save_y" click 1
dialog=$(wait_for_window '^Save As$')
[ -n "$dialog" ] || fail "the save dialog did not appear"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "saved-listing"
xdotool key Return

saved="$work/out/saved-listing.txt"
for _ in $(seq 100); do
    [ -f "$saved" ] && break
    sleep 0.1
done
[ -f "$saved" ] || fail "Save List wrote no file"

# The "File saved as" box: a second window titled quarrow.
for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --name '^quarrow$' | wc -l)" -ge 2 ] && break
    sleep 0.1
done
[ "$(xdotool search --onlyvisible --name '^quarrow$' | wc -l)" -ge 2 ] || fail "no message after saving"
xdotool key Return

"$quarrow_list" --crlf "${files[@]}" >"$work/expected.txt"
if ! cmp "$work/expected.txt" "$saved"; then
    diff <(od -c "$work/expected.txt") <(od -c "$saved") | head -n 40 >&2 || true
    fail "the saved listing differs from quarrow-list --crlf"
fi
echo "window-e2e: saved listing matches quarrow-list --crlf; screenshot: $screenshot"
