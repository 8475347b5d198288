# Shared by the end-to-end scripts (sourced): a display of their own, windows found by name,
# a mouse drag from the drag source, Save List answered with a name, and the end of every
# process they started. The sourcing script sets e2e_name first, and work (its folder) before
# it calls any of them.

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

fail() {
    echo "$e2e_name: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null || true
    echo "$e2e_name: screen at failure: $work/failure.png" >&2
    exit 1
}

require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$e2e_name: $tool is missing; install the e2e packages (scripts/deps e2e)" >&2
            exit 1
        fi
    done
}

# Starts Xvfb on a display number it picks itself, and exports DISPLAY.
start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    started+=($!)
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start (see $work/xvfb.log)"
    export DISPLAY=":$(head -n 1 "$work/display")"
    for _ in $(seq 100); do
        xprop -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    xprop -root >/dev/null 2>&1 || fail "the display $DISPLAY does not answer (see $work/xvfb.log)"
    # The Qt save dialog, not a desktop's own; the same sorting locale for both programs.
    unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP
    export QT_QPA_PLATFORM=xcb
}

# Starts openbox and waits up to 30 s for it to manage the screen. It has been seen, rarely,
# to fail to open a display that answers other clients and exit; it is then started again.
start_openbox() {
    local attempt openbox
    for attempt in 1 2 3; do
        openbox --sm-disable >>"$work/openbox.log" 2>&1 &
        openbox=$!
        started+=("$openbox")
        for _ in $(seq 300); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
            kill -0 "$openbox" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$openbox" 2>/dev/null && return 1
        echo "$e2e_name: openbox did not start (attempt $attempt): $(tail -n 1 "$work/openbox.log")" >&2
    done
    return 1
}

# Waits up to window_wait_seconds (default 20) for a visible window whose name matches
# (case-insensitively) and prints its id.
wait_for_window() {
    timeout "${window_wait_seconds:-20}" xdotool search --sync --onlyvisible --name "$1" | head -n 1 || true
}

# drag_files FROM_X FROM_Y TO_X TO_Y SOURCE_LOG: presses in the drag source, moves a little
# inside it to start the drag, goes over the target in steps, moves a pixel more there and
# waits for the drop to be taken before releasing. Fails unless the source reports a copy.
drag_files() {
    local from_x=$1 from_y=$2 to_x=$3 to_y=$4 log=$5
    local before
    before=$(grep -c "taken" "$log" || true)
    xdotool mousemove "$from_x" "$from_y"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove $((from_x + 5)) $((from_y - 5))
    sleep 0.1
    from_x=$((from_x + 15)) from_y=$((from_y - 15))
    xdotool mousemove "$from_x" "$from_y"
    sleep 0.1
    local step
    for step in $(seq 1 10); do
        xdotool mousemove $((from_x + (to_x - from_x) * step / 10)) $((from_y + (to_y - from_y) * step / 10))
        sleep 0.05
    done
    xdotool mousemove $((to_x + 1)) $((to_y + 1))
    sleep 0.3
    xdotool mouseup 1
    for _ in $(seq 100); do
        [ "$(grep -c "taken" "$log" || true)" -gt "$before" ] && break
        sleep 0.1
    done
    [ "$(tail -n 1 "$log")" = "taken as copy" ] || fail "the drop was not taken as a copy: $(cat "$log")"
    sleep 1
}

# Waits up to 10 s for a message box: a second window titled quarrow beside the main window.
wait_for_message_box() {
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --name '^quarrow$' | wc -l)" -ge 2 ] && return 0
        sleep 0.1
    done
    return 1
}

# save_as BUTTON_X BUTTON_Y NAME: clicks Save List and answers the dialog with the name (its
# default suffix .txt is added). Return first closes the name box's list of completions if
# it opened, so it is pressed until the dialog is gone.
save_as() {
    local button_x=$1 button_y=$2 name=$3 dialog
    xdotool mousemove "$button_x" "$button_y" click 1
    dialog=$(wait_for_window '^Save As$')
    [ -n "$dialog" ] || fail "the save dialog did not appear"
    xdotool windowfocus --sync "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$name"
    for _ in 1 2 3; do
        sleep 0.5
        [ -n "$(xdotool search --onlyvisible --name '^Save As$')" ] || return 0
        xdotool key Return
    done
    sleep 0.5
    [ -z "$(xdotool search --onlyvisible --name '^Save As$')" ] || fail "the save dialog did not close"
}

# save_listing BUTTON_X BUTTON_Y NAME SAVED_FILE: saves through the dialog, waits for the
# file and closes the "File saved as" box.
save_listing() {
    local saved=$4
    save_as "$1" "$2" "$3"
    for _ in $(seq 100); do
        [ -f "$saved" ] && break
        sleep 0.1
    done
    [ -f "$saved" ] || fail "Save List wrote no file"
    wait_for_message_box || fail "no message after saving"
    xdotool key Return
}

# expect_same_listing EXPECTED SAVED: the saved listing is byte for byte the expected one.
expect_same_listing() {
    if ! cmp "$1" "$2"; then
        diff <(od -c "$1") <(od -c "$2") | head -n 40 >&2 || true
        fail "the saved listing differs from quarrow-list --crlf"
    fi
}
