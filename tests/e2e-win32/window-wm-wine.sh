#!/usr/bin/env bash
# End-to-end test of closing quarrow.exe through a window manager (openbox) under wine, on
# its own Xvfb display and in a wine prefix of its own whose windows openbox manages and
# frames, as on a Linux desktop. Closed idle with the window manager's close request, the
# program ends; and during a long drop, with the progress dialog up, both the window
# manager's close request (wmctrl) and a click on the close box of the window's frame end
# the drop and the program at once, with status 0 and nothing written. First, before
# openbox starts, Alt+F4 ends the idle program where wine waits in vain for a window
# manager. The time from each close request to the program's end is printed.
#
# Usage: window-wm-wine.sh QUARROW_EXE WINDOW_PROBE_EXE BOX_TEXT_EXE DRAG_SOURCE MAKE_IMAGES
#                         WORK_FOLDER WINE_FOLDER
set -euo pipefail

quarrow=$1 window_probe=$2 box_text=$3 drag_source=$4 make_images=$5 work=$6 wine_folder=$7
e2e_name=window-wm-wine
window_wait_seconds=30  # wine starts its windows more slowly than Qt does
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$here/../e2e/e2e-lib.sh"
# shellcheck source=scripts/wine-session
. "$here/../../scripts/wine-session"
# shellcheck source=tests/e2e-win32/progress-lib.sh
. "$here/progress-lib.sh"
trap 'wine_stop; finish' EXIT

require_tools Xvfb openbox wmctrl xdotool xprop xwininfo import wine wineserver winepath perl

rm -rf "$work"
mkdir -p "$work/images" "$work/many" "$work/out" "$wine_folder"
work=$(cd "$work" && pwd) wine_folder=$(cd "$wine_folder" && pwd)
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
quarrow=$(absolute "$quarrow") window_probe=$(absolute "$window_probe") box_text=$(absolute "$box_text")
"$make_images" "$work/images"
# A folder of many links to one image: reading it takes far longer than closing should.
readonly long_drop_images=40000
perl -e 'for (1 .. $ARGV[2]) { link($ARGV[0], sprintf("%s/disk%05d.adf", $ARGV[1], $_)) or die "link: $!\n" }' \
    "$work/images/work.adf" "$work/many" "$long_drop_images"

start_display
# Its server's output goes nowhere, so that it does not hold this script's.
wine_start "$wine_folder" managed </dev/null >/dev/null

"$drag_source" "$work/many" >"$work/drag-source.log" 2>&1 &
started+=($!)
source_window=$(wait_for_window '^Quarrow drag source$')
[ -n "$source_window" ] || fail "the drag source did not appear"
eval "$(xdotool getwindowgeometry --shell "$source_window")"
source_x=$((X + WIDTH / 2)) source_y=$((Y + HEIGHT / 2))

# Waits up to 30 s for a visible window whose name matches and prints its id. xdotool's
# own wait gives up when a window it looks at goes away, as wine's passing windows do.
find_window() {
    local window
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && { echo "$window"; return; }
        sleep 0.2
    done
}

# Starts quarrow.exe in the output folder and waits until its window shows and, once openbox
# runs, until openbox has framed it: sets window_pid and form.
start_window() {
    (cd "$work/out" && exec wine "$quarrow" </dev/null) >>"$work/quarrow.log" 2>&1 &
    window_pid=$!
    started+=("$window_pid")
    form=$(find_window '^Quarrow$')
    [ -n "$form" ] || fail "the Quarrow window did not appear"
    if [ -z "${openbox_runs:-}" ]; then
        sleep 1
        return
    fi
    for _ in $(seq 100); do
        xprop -id "$form" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "=" && break
        sleep 0.1
    done
    xprop -id "$form" _NET_FRAME_EXTENTS | grep -q "=" || fail "openbox did not frame the Quarrow window"
    sleep 1
}

# Drags the long folder onto the drop box and waits for the progress dialog, and then for
# images being read (see progress-lib.sh).
start_long_drop() {
    local probe client_x client_y
    probe=$(wine "$window_probe" QuarrowForm </dev/null 2>>"$work/window-probe.log" | tr -d '\r')
    [[ $probe =~ ^client\ [0-9]+x[0-9]+\ at\ (-?[0-9]+),(-?[0-9]+)$ ]] || fail "the window probe said '$probe'"
    client_x=${BASH_REMATCH[1]} client_y=${BASH_REMATCH[2]}
    drag_files "$source_x" "$source_y" $((client_x + 8 + 60)) $((client_y + 8 + 12)) "$work/drag-source.log"
    [ -n "$(find_window '^Reading dropped files$')" ] || fail "no progress dialog during the long drop"
    wait_for_images_read "the long drop"
}

# close_ends_program WHAT COMMAND...: runs the command that asks to close the window; the
# program must end within 5 s, with status 0, having written nothing. Prints how long it took.
close_ends_program() {
    local what=$1 before begun ended status=0
    shift
    before=$(ls -lA --time-style=full-iso "$work/out")
    begun=$(date +%s%N)
    "$@"
    for _ in $(seq 100); do
        kill -0 "$window_pid" 2>/dev/null || break
        sleep 0.05
    done
    ended=$(date +%s%N)
    if kill -0 "$window_pid" 2>/dev/null; then
        shot "still-running"
        fail "$what: the program still ran 5 s after the close request"
    fi
    wait "$window_pid" || status=$?
    [ "$status" -eq 0 ] || fail "$what: the program ended with status $status"
    [ "$(ls -lA --time-style=full-iso "$work/out")" = "$before" ] || fail "$what: the output folder changed"
    echo "window-wm-wine: $what: the program ended $(((ended - begun) / 1000000)) ms after the close request"
}

shot() { import -window root "$work/$1.png"; }

# The close box of openbox's frame: the rightmost button of the title bar, 8 pixels in
# from the frame's right end (its buttons are 16 wide, 4 apart from the edge) and half the
# title bar's height above the window.
click_close_box() {
    local right top x y width
    read -r _ right top _ < <(xprop -id "$form" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
    x=$(xwininfo -id "$form" | sed -n 's/^ *Absolute upper-left X: *//p')
    y=$(xwininfo -id "$form" | sed -n 's/^ *Absolute upper-left Y: *//p')
    width=$(xwininfo -id "$form" | sed -n 's/^ *Width: *//p')
    xdotool mousemove $((x + width + right - 4 - 8)) $((y - top / 2)) click 1
}

# 0. No window manager yet: Alt+F4 ends the idle program. Wine, told to leave its windows
#    to a window manager, waits up to 2 s for one to answer when a window is hidden.
start_window
# A click on the window's grey panel gives it the keyboard.
probe=$(wine "$window_probe" QuarrowForm </dev/null 2>>"$work/window-probe.log" | tr -d '\r')
[[ $probe =~ ^client\ [0-9]+x[0-9]+\ at\ (-?[0-9]+),(-?[0-9]+)$ ]] || fail "the window probe said '$probe'"
xdotool mousemove $((BASH_REMATCH[1] + 60)) $((BASH_REMATCH[2] + 250)) click 1
sleep 0.5
close_ends_program "idle, closed with Alt+F4 without a window manager" xdotool key alt+F4

start_openbox || fail "openbox did not start"
openbox_runs=yes

# 1. Idle: the window manager's close request ends the program.
start_window
close_ends_program "idle, closed by the window manager" wmctrl -i -c "$form"

# 2. During a long drop, with the progress dialog up: the window manager's close request.
start_window
start_long_drop
shot quarrow-wm-progress
close_ends_program "during a drop, closed by the window manager" wmctrl -i -c "$form"

# 3. The same with a click on the close box of the window's frame.
start_window
start_long_drop
close_ends_program "during a drop, closed with the frame's close box" click_close_box

echo "window-wm-wine: passed; screenshots in $work"
