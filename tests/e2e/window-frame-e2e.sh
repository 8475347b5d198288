#!/usr/bin/env bash
# End-to-end test of the window's frame under a real window manager (openbox), on its own
# Xvfb display: the window shows its icon (_NET_WM_ICON) and asks for a frame without
# resize handles (_MOTIF_WM_HINTS); it is maximised and restored through _NET_WM_STATE and
# through a double click on its title bar, with a drop before, while and after it is
# maximised; a drag of the frame's corner leaves its geometry as it was; and the saved
# listing is then what quarrow-list --crlf prints for the three drops. It leaves
# screenshots of the normal and the maximised window.
#
# Usage: window-frame-e2e.sh QUARROW QUARROW_LIST DRAG_SOURCE MAKE_IMAGES WORK_FOLDER SCREENSHOT_PREFIX
set -euo pipefail

quarrow=$1 quarrow_list=$2 drag_source=$3 make_images=$4 work=$5 screenshots=$6
e2e_name=window-frame-e2e
source "$(dirname "$0")/e2e-lib.sh"
require_tools Xvfb openbox xdotool wmctrl xprop xwininfo xev import

rm -rf "$work"
mkdir -p "$work/images" "$work/out"
"$make_images" "$work/images"
files=("$work/images/work.adf" "$work/images/odd names.adf")

readonly form_width=692 form_height=307 border=2
readonly source_x=120 source_y=580

start_display
start_openbox || fail "openbox did not start"

(cd "$work/out" && exec "$quarrow") >"$work/quarrow.log" 2>&1 &
started+=($!)
"$drag_source" "${files[@]}" >"$work/drag-source.log" 2>&1 &
started+=($!)
window=$(wait_for_window '^Quarrow$')
[ -n "$window" ] || fail "the Quarrow window did not appear"
[ -n "$(wait_for_window '^Quarrow drag source$')" ] || fail "the drag source did not appear"
for _ in $(seq 100); do
    xprop -id "$window" _NET_FRAME_EXTENTS | grep -q "=" && break
    sleep 0.1
done
sleep 0.5

# geometry: the client window's place on the screen and size, as "X Y WIDTH HEIGHT".
geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                                  /^  Width/ {w = $NF} /^  Height/ {h = $NF} END {print x, y, w, h}'
}
is_maximised() {
    local state
    state=$(xprop -id "$window" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}
# wait_for CONDITION...: up to 10 s.
wait_for() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
is_normal_size() { [ "$(geometry | cut -d' ' -f3-)" = "$form_width $form_height" ]; }
is_large() {
    local size
    read -r _ _ size _ <<<"$(geometry)"
    [ "$size" -gt $((form_width + 100)) ]
}
# drop_here: drags the files onto the drop box, at its place in the client area.
drop_here() {
    local x y
    read -r x y _ _ <<<"$(geometry)"
    drag_files "$source_x" "$source_y" $((x + border + 8 + 60)) $((y + border + 8 + 12)) "$work/drag-source.log"
}
title_bar_double_click() {
    local x y
    read -r x y _ _ <<<"$(geometry)"
    xdotool mousemove $((x + 300)) $((y - 8)) click --repeat 2 --delay 80 1
}

# The icon, at the small sizes a frame and a task list draw it.
icons=$(xprop -id "$window" -notype _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr '\n' ' ')
for size in 16 32 48; do
    [[ $icons == *"Icon ($size x $size)"* ]] || fail "no $size px icon in _NET_WM_ICON: $icons"
done

# The Motif hints: no resize handles; minimise, maximise and close. openbox maximises only
# windows it may resize, so the resize function stays and the window keeps its own size.
read -r flags functions decorations _ <<<"$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')"
(( (flags & 3) == 3 )) || fail "_MOTIF_WM_HINTS sets neither functions nor decorations: $flags"
(( (decorations & 0x04) == 0 )) || fail "the frame is given resize handles: decorations $decorations"
(( (decorations & 0x40) != 0 && (functions & 0x10) != 0 )) || fail "the frame has no maximise: $functions $decorations"
xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE_VERT ||
    fail "openbox does not allow maximising: $(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)"

normal=$(geometry)
[ "$(cut -d' ' -f3- <<<"$normal")" = "$form_width $form_height" ] || fail "the window is $normal, not $form_width x $form_height"
drop_here
# The window with its frame: title bar, icon and buttons.
read -r frame_left frame_right frame_top frame_bottom <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
read -r x y width height <<<"$normal"
import -window root -crop "$((width + frame_left + frame_right))x$((height + frame_top + frame_bottom))+$((x - frame_left))+$((y - frame_top))" \
    +repage "${screenshots}-normal.png"

# Maximised through _NET_WM_STATE: the drop box is still at the top left and takes files.
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
wait_for is_maximised || fail "the window was not maximised: $(xprop -id "$window" _NET_WM_STATE)"
wait_for is_large || fail "the maximised window is $(geometry)"
sleep 0.5
drop_here
import -window root "${screenshots}-maximised.png"
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
wait_for is_normal_size || fail "the restored window is $(geometry), not $normal"
sleep 0.5
[ "$(geometry)" = "$normal" ] || fail "restored to $(geometry), not $normal"

# Through the title bar: a double click maximises, another restores.
title_bar_double_click
wait_for is_maximised || fail "a double click on the title bar did not maximise"
wait_for is_large || fail "maximised by the title bar, the window is $(geometry)"
sleep 0.5
title_bar_double_click
wait_for is_normal_size || fail "a second double click did not restore: $(geometry)"
sleep 0.5
[ "$(geometry)" = "$normal" ] || fail "restored to $(geometry), not $normal"

# A drag of the frame's bottom right corner: openbox resizes the window, which takes its
# size back; when the drag ends nothing has changed.
xev -id "$window" -event structure >"$work/xev.log" 2>&1 &
started+=($!)
sleep 0.3
read -r x y width height <<<"$normal"
corner_x=$((x + width - 3)) corner_y=$((y + height + 3))
xdotool mousemove "$corner_x" "$corner_y"
sleep 0.2
xdotool mousedown 1
sleep 0.2
for step in $(seq 1 10); do
    xdotool mousemove $((corner_x + step * 15)) $((corner_y + step * 10))
    sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 1
grep -q "width $((form_width + 15))\|width $((form_width + 30))\|width $((form_width + 45))" "$work/xev.log" ||
    fail "the drag did not reach the frame's corner (no resize seen; see $work/xev.log)"
[ "$(geometry)" = "$normal" ] || fail "after a drag of the frame the window is $(geometry), not $normal"
drop_here

saved="$work/out/saved-listing.txt"
read -r x y _ _ <<<"$normal"
save_listing $((x + border + 32 + 37)) $((y + border + 48 + 12)) saved-listing "$saved"
"$quarrow_list" --crlf "${files[@]}" "${files[@]}" "${files[@]}" >"$work/expected.txt"
expect_same_listing "$work/expected.txt" "$saved"
echo "window-frame-e2e: icon, frame hints, maximise and restore, frame drag and three drops checked;" \
     "screenshots: ${screenshots}-normal.png ${screenshots}-maximised.png"
