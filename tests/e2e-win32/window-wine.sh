#!/usr/bin/env bash
# End-to-end test of quarrow.exe under wine, on its own Xvfb display. A separate X11 program
# drags image files onto the drop box (wine turns the XDND drag into WM_DROPFILES); the
# listing is saved through the real save dialog and compared byte for byte with what
# quarrow-list.exe --crlf prints for the same files. Then: a drop on the listing does
# nothing; a drop whose second file is missing stops there with "File not found." in an
# error box; maximising and restoring keep the listing and the reader. Then folders and
# archives: a folder holding images, a subfolder and a zip, a zip alone and a DMS file alone
# (DMS files are in the folder and the zip too), saved as quarrow-list.exe --crlf prints them;
# one zip of 600 images, more than the drop's reading lets wait for the window, which ends and
# is saved as quarrow-list.exe --crlf prints it; a folder with a damaged zip, whose error comes in one
# box at the end; a long drop, with its progress dialog, that refuses another drop and is
# cancelled with Escape, keeping what it read; and a click on the window's close box during a
# long drop, which ends the program at once. Find from the keyboard, in Windows' own Find
# dialog: a match selected, Escape, a typed character in its place, saved and compared; and
# the box for a text that is nowhere. First of all, the client area is 688 x 303 inside a
# 2-pixel band of the window's grey. Screenshots of each step are left in the work folder,
# the progress dialog's as quarrow-progress.png.
#
# Usage: window-wine.sh QUARROW_EXE QUARROW_LIST_EXE BOX_TEXT_EXE WINDOW_PROBE_EXE DRAG_SOURCE MAKE_IMAGES
#                       WORK_FOLDER WINE_FOLDER
set -euo pipefail

quarrow=$1 quarrow_list=$2 box_text=$3 window_probe=$4 drag_source=$5 make_images=$6 work=$7 wine_folder=$8
e2e_name=window-wine
window_wait_seconds=30  # wine starts its windows more slowly than Qt does
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$here/../e2e/e2e-lib.sh"
# shellcheck source=scripts/wine-session
. "$here/../../scripts/wine-session"
# shellcheck source=tests/e2e-win32/progress-lib.sh
. "$here/progress-lib.sh"
trap 'wine_stop; finish' EXIT

require_tools Xvfb xdotool xprop import convert wine wineserver winepath zip perl

rm -rf "$work"
mkdir -p "$work/images" "$work/out" "$wine_folder"
work=$(cd "$work" && pwd) wine_folder=$(cd "$wine_folder" && pwd)
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
quarrow=$(absolute "$quarrow") quarrow_list=$(absolute "$quarrow_list") box_text=$(absolute "$box_text")
window_probe=$(absolute "$window_probe")
"$make_images" "$work/images"
images=("$work/images/work.adf" "$work/images/odd names.adf" "$work/images/blank.adf")

# Collections: a folder with an image, a subfolder with another and a DMS file, and a zip of
# two images and a DMS file; a folder
# whose zip is cut short; and a folder of many links to one image, which takes a while to
# read (a few seconds at the speed wine reads them here).
mkdir -p "$work/collection/sub" "$work/damaged" "$work/many"
cp "$work/images/work.adf" "$work/collection/"
cp "$work/images/blank.adf" "$work/images/work.dms" "$work/collection/sub/"
(cd "$work/images" && zip -q "$work/collection/disks.zip" "odd names.adf" work.adf work.dms)
head -c 3000 "$work/collection/disks.zip" >"$work/damaged/cut.zip"
cp "$work/images/blank.adf" "$work/damaged/"
# One zip of 600 images: 600 reports of one archive, read for a while (a few hundred
# milliseconds), longer than the window waits between its takes of reports.
mkdir -p "$work/large"
perl -e 'for (1000 .. 1599) { link($ARGV[0], "$ARGV[1]/disk$_.adf") or die "link: $!\n" }' \
    "$work/images/work.adf" "$work/large"
(cd "$work/large" && zip -q "$work/large.zip" disk*.adf)
readonly long_drop_images=40000
perl -e 'for (1 .. $ARGV[2]) { link($ARGV[0], sprintf("%s/disk%05d.adf", $ARGV[1], $_)) or die "link: $!\n" }' \
    "$work/images/work.adf" "$work/many" "$long_drop_images"

readonly client_width=688 client_height=303
readonly source_x=120 source_y=580  # the drag source's middle

start_display

# wine in a prefix and server of its own, with no window manager in the way, and with the
# fonts of fonts-wine (MS Sans Serif among them), which wine does not find by itself here.
# Its server's output goes nowhere, so that it does not hold this script's.
wine_start "$wine_folder" </dev/null >/dev/null
fonts="$WINEPREFIX/drive_c/windows/Fonts"
for font in /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon; do
    [ -e "$fonts/$(basename "$font")" ] || ln -s "$font" "$fonts/"
done

windows_path() { winepath -w "$1" 2>/dev/null; }

# The message box titled quarrow: its text, then OK is pressed.
box_message() { wine "$box_text" quarrow --close </dev/null 2>>"$work/box-text.log" | tr -d '\r'; }


start_drag_source() {
    [ -n "${drag_pid:-}" ] && kill "$drag_pid" 2>/dev/null && wait "$drag_pid" 2>/dev/null || true
    "$drag_source" "$@" >"$work/drag-source.log" 2>&1 &
    drag_pid=$!
    started+=("$drag_pid")
    [ -n "$(wait_for_window '^Quarrow drag source$')" ] || fail "the drag source did not appear"
    sleep 0.3
}

# Drags the drag source's files to (x, y) and waits until the source hears how it ended.
drag_to() {
    local x=$1 y=$2 step
    : >"$work/drag-source.log"
    xdotool mousemove "$source_x" "$source_y"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove $((source_x + 5)) $((source_y - 5))
    sleep 0.1
    xdotool mousemove $((source_x + 15)) $((source_y - 15))
    sleep 0.1
    for step in $(seq 1 10); do
        xdotool mousemove $((source_x + 15 + (x - source_x - 15) * step / 10)) $((source_y - 15 + (y - source_y + 15) * step / 10))
        sleep 0.05
    done
    xdotool mousemove $((x + 1)) $((y + 1))
    sleep 0.3
    xdotool mouseup 1
    for _ in $(seq 100); do
        grep -q "taken" "$work/drag-source.log" && break
        sleep 0.1
    done
}

click() {
    xdotool mousemove "$1" "$2" click 1
}

shot() { import -window root "$work/$1.png"; }

# Save List: the dialog offers results.txt, in the folder it was last used in. The name is
# typed in full without its extension, which the dialog adds (txt); an earlier save's file
# is replaced without a question. Prints what the saved-as message says.
save_list() {
    click "$save_x" "$save_y"
    local dialog
    dialog=$(wait_for_window '^Save As$')
    [ -n "$dialog" ] || fail "the save dialog did not appear"
    sleep 0.5
    [ -n "${1:-}" ] && shot "$1"
    xdotool type --delay 10 "$(windows_path "$work/out")\\results"
    xdotool key Return
    box_message
}

expect_saved() {
    local expected=$1 what=$2 message
    message=$(save_list "${3:-}")
    [ "$message" = "File saved as $(windows_path "$work/out/results.txt")" ] ||
        fail "$what: the saved-as message was '$message'"
    if ! cmp "$expected" "$work/out/results.txt"; then
        diff <(od -c "$expected") <(od -c "$work/out/results.txt") | head -n 40 >&2 || true
        fail "$what: the saved listing differs from quarrow-list.exe --crlf"
    fi
}

# The window, started in the output folder, where the save dialog opens.
(cd "$work/out" && exec wine "$quarrow" </dev/null) >"$work/quarrow.log" 2>&1 &
window_pid=$!
started+=("$window_pid")
# The window titled Quarrow; xdotool matches names regardless of case, and the message
# boxes are titled quarrow: the window is the one as wide as its client area at least.
find_form() {
    local window
    for _ in $(seq 150); do
        for window in $(xdotool search --onlyvisible --name '^Quarrow$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$window")"
            if [ "$WIDTH" -ge "$client_width" ]; then
                echo "$window"
                return
            fi
        done
        sleep 0.2
    done
}
form=$(find_form)
[ -n "$form" ] || fail "the Quarrow window did not appear"
sleep 0.5

# Where the client area is: the frame's border is as wide on each side as at the bottom.
eval "$(xdotool getwindowgeometry --shell "$form")"
[ "$X,$Y" = "233,172" ] || fail "the window is at $X,$Y, not at 233,172"
border=$(((WIDTH - client_width) / 2))
caption=$((HEIGHT - client_height - border))
[ "$border" -ge 0 ] && [ "$caption" -gt 0 ] || fail "the window is ${WIDTH}x${HEIGHT}, too small for its client area"
client_x=$((X + border)) client_y=$((Y + caption))
normal_geometry="$X,$Y ${WIDTH}x${HEIGHT}"
drop_x=$((client_x + 8 + 60)) drop_y=$((client_y + 8 + 12))       # drop box middle
listing_x=$((client_x + 144 + 270)) listing_y=$((client_y + 150))  # listing middle
save_x=$((client_x + 32 + 37)) save_y=$((client_y + 48 + 12))      # Save List middle
clear_x=$((client_x + 32 + 37)) clear_y=$((client_y + 80 + 12))    # Clear List middle

# 0. The client area, as the window sees it, is 688 x 303 where the frame says; around it
#    runs a 2-pixel band of the window's grey (160, 160, 164), and the frame lies outside
#    that. The listing's sunken edge starts at the client area's top, not in the band.
probe=$(wine "$window_probe" QuarrowForm </dev/null 2>>"$work/window-probe.log" | tr -d '\r')
[ "$probe" = "client ${client_width}x${client_height} at $client_x,$client_y" ] ||
    fail "the window reports '$probe', not a ${client_width}x${client_height} client area at $client_x,$client_y"
shot 0-border-band
colour() { convert "$work/0-border-band.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
readonly grey='#A0A0A4'
middle_x=$((client_x + 60)) middle_y=$((client_y + 150))
for depth in 1 2; do
    for at in "$((client_x - depth)) $middle_y" "$((client_x + client_width - 1 + depth)) $middle_y" \
              "$middle_x $((client_y - depth))" "$middle_x $((client_y + client_height - 1 + depth))"; do
        # shellcheck disable=SC2086
        [ "$(colour $at)" = "$grey" ] || fail "the band at ($at) is $(colour $at), not the window's grey"
    done
done
# shellcheck disable=SC2086
[ "$(colour $((client_x - 3)) $middle_y)" != "$grey" ] || fail "the band is wider than 2 pixels on the left"
[ "$(colour "$middle_x" $((client_y - 3)))" != "$grey" ] || fail "the band is wider than 2 pixels at the top"
[ "$(colour $((client_x + 300)) "$client_y")" != "$grey" ] || fail "the listing does not start at the client area's top"
echo "window-wine: client area ${client_width}x${client_height} inside a 2-pixel grey band"

win_images=()
for image in "${images[@]}"; do
    win_images+=("$(windows_path "$image")")
done
wine "$quarrow_list" --crlf "${win_images[@]}" </dev/null >"$work/expected-three.txt"
wine "$quarrow_list" --crlf "${win_images[0]}" </dev/null >"$work/expected-first.txt"

# 1. Three files dragged onto the drop box, saved through the save dialog.
start_drag_source "${images[@]}"
drag_to "$drop_x" "$drop_y"
grep -qx "taken as copy" "$work/drag-source.log" || fail "the drop box did not take the drop: $(cat "$work/drag-source.log")"
sleep 0.5
shot 1-three-files
expect_saved "$work/expected-three.txt" "three files" 2-save-dialog
echo "window-wine: three dropped files saved as quarrow-list.exe --crlf prints them"

# 2. Text typed at the end of the listing is saved as typed: an escape typed by hand stays
#    its four characters, and a Latin-1 letter keeps the file Latin-1.
click "$listing_x" $((client_y + 290))
xdotool key ctrl+End
xdotool type --delay 30 'typed \x00 caf'
xdotool key eacute
sleep 0.3
{ cat "$work/expected-three.txt"; printf 'typed \\x00 caf\xE9'; } >"$work/expected-typed.txt"
expect_saved "$work/expected-typed.txt" "typed text"
echo "window-wine: typed text saved as typed"

# 3. The same files dropped on the listing: nothing is added.
drag_to "$listing_x" "$listing_y"
sleep 0.5
expect_saved "$work/expected-typed.txt" "drop on the listing"
echo "window-wine: a drop on the listing added nothing"

# 4. Maximise and restore keep the listing, and the reader reports the next drop.
xdotool windowactivate --sync "$form" 2>/dev/null || click $((client_x + 60)) $((client_y + 250))
xdotool key alt+space
sleep 0.3
xdotool key x
sleep 1
eval "$(xdotool getwindowgeometry --shell "$form")"
[ "$WIDTH" -gt 1000 ] || fail "the window did not maximise: ${WIDTH}x${HEIGHT}"
shot 4-maximised
xdotool key alt+space
sleep 0.3
xdotool key r
sleep 1
eval "$(xdotool getwindowgeometry --shell "$form")"
[ "$X,$Y ${WIDTH}x${HEIGHT}" = "$normal_geometry" ] || fail "the window came back as $X,$Y ${WIDTH}x${HEIGHT}, not $normal_geometry"
expect_saved "$work/expected-typed.txt" "after maximise and restore"
start_drag_source "${images[0]}"
drag_to "$drop_x" "$drop_y"
sleep 0.5
{ cat "$work/expected-typed.txt"; printf '\r\n'; cat "$work/expected-first.txt"; } >"$work/expected-four.txt"
expect_saved "$work/expected-four.txt" "a drop after maximise and restore"
echo "window-wine: maximise and restore kept the listing and the reader"

# 5. The keyboard: Tab from Clear List through Disk Label and Directory List to "Only list
#    NDOS disks"; Space checks it, which unchecks the other two. A drop then lists only the
#    NDOS disk.
click "$clear_x" "$clear_y"
xdotool key Tab Tab Tab space
sleep 0.3
shot 5-ndos-only
start_drag_source "${images[0]}" "${images[2]}"
drag_to "$drop_x" "$drop_y"
sleep 0.5
wine "$quarrow_list" --crlf --ndos-only "${win_images[0]}" "${win_images[2]}" </dev/null >"$work/expected-ndos.txt"
expect_saved "$work/expected-ndos.txt" "only NDOS disks, chosen from the keyboard"
# Back to both sections: from Clear List, Tab to Disk Label, Space; Tab to Directory List, Space.
xdotool windowactivate --sync "$form" 2>/dev/null || true
click "$clear_x" "$clear_y"
xdotool key Tab space Tab space
sleep 0.3
echo "window-wine: the options follow the keyboard and keep NDOS apart"

# 6. A drop whose second file is missing: the first is reported, then the error box, and
#    the third is not touched.
start_drag_source "${images[0]}" "$work/images/missing.adf" "${images[2]}"
drag_to "$drop_x" "$drop_y"
grep -qx "taken as copy" "$work/drag-source.log" || fail "the drop box did not take the second drop"
sleep 0.5
shot 6-missing-file
message=$(box_message)
[ "$message" = "File not found." ] || fail "the error box said '$message', not 'File not found.'"
expect_saved "$work/expected-first.txt" "drop stopped at the missing file"
echo "window-wine: the missing second file stopped the drop with 'File not found.'"

# 7. A file that cannot be created: the error box, and no saved-as message.
click "$save_x" "$save_y"
dialog=$(wait_for_window '^Save As$')
[ -n "$dialog" ] || fail "the save dialog did not appear"
sleep 0.5
xdotool type --delay 20 'Z:\proc\quarrow-listing.txt'
xdotool key Return
message=$(box_message)
[ "$message" = 'Cannot create file Z:\proc\quarrow-listing.txt.' ] || fail "a failed save said '$message'"
sleep 0.5
wine "$box_text" quarrow --absent </dev/null >/dev/null 2>&1 || fail "a message box was still open after the failed save"
echo "window-wine: a failed save showed 'Cannot create file' and nothing else"

# 8. A folder holding an image, a subfolder and a zip: one report per image, in the order
#    and with the paths quarrow-list.exe gives for the folder.
click "$clear_x" "$clear_y"
wine "$quarrow_list" --crlf "$(windows_path "$work/collection")" </dev/null >"$work/expected-collection.txt"
start_drag_source "$work/collection"
drag_to "$drop_x" "$drop_y"
grep -qx "taken as copy" "$work/drag-source.log" || fail "the drop box did not take the folder"
sleep 1
shot 8-folder
expect_saved "$work/expected-collection.txt" "a folder holding images and a zip"
echo "window-wine: a dropped folder with a zip saved as quarrow-list.exe --crlf prints it"

# 9. The zip alone.
click "$clear_x" "$clear_y"
wine "$quarrow_list" --crlf "$(windows_path "$work/collection/disks.zip")" </dev/null >"$work/expected-zip.txt"
start_drag_source "$work/collection/disks.zip"
drag_to "$drop_x" "$drop_y"
sleep 1
expect_saved "$work/expected-zip.txt" "a zip alone"
echo "window-wine: a dropped zip saved as quarrow-list.exe --crlf prints it"

# 9b. Find, from the keyboard, in Windows' own Find dialog: Ctrl+F in the listing, the
#     escape the listing shows for the bell byte in a name (the count says where it is),
#     Enter, Escape back to the listing, a typed character in its place; Save List writes
#     the listing with that one change, and F3 finds that text no more. Then a text that
#     is nowhere: its box.
find_statics() { wine "$box_text" Find --statics </dev/null 2>>"$work/box-text.log" | tr -d '\r'; }
click "$listing_x" $((client_y + 290))
xdotool key ctrl+f
[ -n "$(wait_for_window '^Find$')" ] || fail "Ctrl+F did not open the Find dialog"
sleep 0.5
xdotool type --delay 30 '\x07'
sleep 0.5
statics=$(find_statics)
grep -qx "1 match in 1 report" <<<"$statics" || fail "the Find dialog's count was not '1 match in 1 report': $statics"
shot 9b-find
xdotool key Return
sleep 0.3
xdotool key Escape
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Find$')" ] || fail "Escape did not close the Find dialog"
xdotool type --delay 30 'X'
sleep 0.3
LC_ALL=C sed 's/\x07/X/' "$work/expected-zip.txt" >"$work/expected-found.txt"
cmp -s "$work/expected-zip.txt" "$work/expected-found.txt" && fail "the zip's listing holds no bell byte to find"
expect_saved "$work/expected-found.txt" "a match found and typed over"
# F3 with the dialog closed looks for the last text again, which the typing replaced.
click "$listing_x" $((client_y + 290))
xdotool key F3
message=$(box_message)
[ "$message" = 'Cannot find "\x07"' ] || fail "F3 after the replacement said '$message'"
click "$listing_x" $((client_y + 290))
xdotool key ctrl+f
[ -n "$(wait_for_window '^Find$')" ] || fail "Ctrl+F did not open the Find dialog again"
sleep 0.5
xdotool type --delay 30 'nowhere'
sleep 0.3
grep -qx "No matches" <<<"$(find_statics)" || fail "the count for a missing text was not 'No matches'"
xdotool key Return
message=$(box_message)
[ "$message" = 'Cannot find "nowhere"' ] || fail "the box for a missing text said '$message'"
xdotool key Escape
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Find$')" ] || fail "Escape did not close the Find dialog after the box"
expect_saved "$work/expected-found.txt" "after finding nothing"
echo "window-wine: Find selected the shown escape, Escape and a typed character replaced it; a missing text opened its box"
# 9c. A DMS file alone: the report of the disk it packs.
click "$clear_x" "$clear_y"
wine "$quarrow_list" --crlf "$(windows_path "$work/images/work.dms")" </dev/null >"$work/expected-dms.txt"
grep -q "Disk Label: Workbench" "$work/expected-dms.txt" || fail "quarrow-list.exe did not list the DMS file's disk"
start_drag_source "$work/images/work.dms"
drag_to "$drop_x" "$drop_y"
sleep 1
expect_saved "$work/expected-dms.txt" "a DMS file alone"
echo "window-wine: a dropped DMS file saved as quarrow-list.exe --crlf prints it"
# 9d. One zip of 600 images: the drop ends (its progress dialog, if it lasted long enough to
#     show one, goes) and the listing is quarrow-list.exe's.
click "$clear_x" "$clear_y"
wine "$quarrow_list" --crlf "$(windows_path "$work/large.zip")" </dev/null >"$work/expected-large.txt"
start_drag_source "$work/large.zip"
drag_to "$drop_x" "$drop_y"
grep -qx "taken as copy" "$work/drag-source.log" || fail "the drop box did not take the large zip"
for _ in $(seq 20); do
    [ -n "$(xdotool search --onlyvisible --name '^Reading dropped files$')" ] && break
    sleep 0.1
done
for _ in $(seq 600); do
    [ -z "$(xdotool search --onlyvisible --name '^Reading dropped files$')" ] && break
    sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^Reading dropped files$')" ] ||
    fail "the drop of one zip of 600 images did not end within a minute"
sleep 0.5
expect_saved "$work/expected-large.txt" "one zip of 600 images"
echo "window-wine: a dropped zip of 600 images ended and saved as quarrow-list.exe --crlf prints it"

# 10. A folder whose zip is cut short: the image beside it is reported, and the drop ends
#     with one box counting what could not be read, with quarrow-list.exe's message for it.
click "$clear_x" "$clear_y"
status=0
wine "$quarrow_list" --crlf "$(windows_path "$work/damaged")" </dev/null >"$work/expected-damaged.txt" \
    2>"$work/damaged-errors.txt" || status=$?
[ "$status" -eq 1 ] || fail "quarrow-list.exe gave status $status for the damaged folder"
# The error box adds its full stop to the last message.
expected_box="1 file, folder or member could not be read:
$(tr -d '\r' <"$work/damaged-errors.txt" | sed 's/^quarrow-list[^:]*: //')."
start_drag_source "$work/damaged"
drag_to "$drop_x" "$drop_y"
message=$(box_message)
[ "$message" = "$expected_box" ] || fail "the box after the damaged folder said '$message', not '$expected_box'"
expect_saved "$work/expected-damaged.txt" "the image beside the damaged zip"
echo "window-wine: the damaged zip inside the folder came in one box at the end"

# 11. A long drop: after half a second the progress dialog; another drop meanwhile is
#     refused; Escape cancels it, the reports read so far stay (a prefix of what
#     quarrow-list.exe prints, cut between two reports), and the window goes on as before.
click "$clear_x" "$clear_y"
wine "$quarrow_list" --crlf "$(windows_path "$work/many")" </dev/null >"$work/expected-many.txt"
start_drag_source "$work/many"
drag_to "$drop_x" "$drop_y"
grep -qx "taken as copy" "$work/drag-source.log" || fail "the drop box did not take the long drop"
progress=$(wait_for_window '^Reading dropped files$')
[ -n "$progress" ] || fail "no progress dialog during the long drop"
wait_for_images_read "the long drop"
shot quarrow-progress
start_drag_source "${images[1]}"
drag_to "$drop_x" "$drop_y"
refused=$(tr -d '\0' <"$work/drag-source.log")
[ -n "$(xdotool search --onlyvisible --name '^Reading dropped files$')" ] ||
    fail "the long drop ended before it could be cancelled; make long_drop_images larger"
# A click on the dialog's count line, below its caption, gives it the keyboard; without a
# window manager wine does not always take the click as one, so it is tried up to 3 times.
eval "$(xdotool getwindowgeometry --shell "$progress")"
for _ in 1 2 3; do
    click $((X + 30)) $((Y + 30))
    sleep 0.3
    xdotool key Escape
    for _ in $(seq 30); do
        [ -z "$(xdotool search --onlyvisible --name '^Reading dropped files$')" ] && break 2
        sleep 0.1
    done
done
[ -z "$(xdotool search --onlyvisible --name '^Reading dropped files$')" ] || fail "Escape did not close the progress dialog"
sleep 0.5
shot 11-cancelled
message=$(save_list)
[ "$message" = "File saved as $(windows_path "$work/out/results.txt")" ] || fail "after the cancel, Save List said '$message'"
cp "$work/out/results.txt" "$work/cancelled.txt"
kept=$(stat -c %s "$work/cancelled.txt")
reports=$(grep -c '^Z:.*disk[0-9]*\.adf' "$work/cancelled.txt" || true)
[ "$kept" -lt "$(stat -c %s "$work/expected-many.txt")" ] && [ "$reports" -lt "$long_drop_images" ] ||
    fail "the cancelled drop kept all $reports reports"
[ "$reports" -gt 0 ] || fail "the cancelled drop kept no report"
cmp -s -n "$kept" "$work/cancelled.txt" "$work/expected-many.txt" ||
    fail "the cancelled drop's listing is not the start of quarrow-list.exe's"
[ "$(tail -c +$((kept + 1)) "$work/expected-many.txt" | head -c 4)" = $'\r\nZ:' ] ||
    fail "the cancelled drop's listing ends inside a report"
grep -q 'odd names' "$work/cancelled.txt" && fail "the drop made during the long drop was read ($refused)"
start_drag_source "${images[0]}"
drag_to "$drop_x" "$drop_y"
sleep 1
cat "$work/cancelled.txt" "$work/expected-first.txt" >"$work/expected-after-cancel.txt"
expect_saved "$work/expected-after-cancel.txt" "a drop after the cancelled one"
echo "window-wine: the long drop, cancelled with Escape, kept $reports of $long_drop_images reports; another drop meanwhile was refused ($refused)"

# 12. A click on the window's close box during a long drop, with the progress dialog up,
#     ends the program at once, and writes nothing.
click "$clear_x" "$clear_y"
saved_before=$(ls -l --time-style=full-iso "$work/out")
start_drag_source "$work/many"
drag_to "$drop_x" "$drop_y"
[ -n "$(wait_for_window '^Reading dropped files$')" ] || fail "no progress dialog during the second long drop"
wait_for_images_read "the second long drop"
close_box=$(wine "$window_probe" QuarrowForm --close-box </dev/null 2>>"$work/window-probe.log" | tr -d '\r')
[[ $close_box =~ ^close\ box\ at\ ([0-9]+),([0-9]+)$ ]] || fail "the window probe said '$close_box'"
click "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
for _ in $(seq 50); do
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$window_pid" 2>/dev/null || fail "the program still ran 5 s after its close box was clicked during a drop"
status=0
wait "$window_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program closed during a drop ended with status $status"
[ "$(ls -l --time-style=full-iso "$work/out")" = "$saved_before" ] || fail "closing during a drop changed the output folder"
echo "window-wine: the close box, clicked during a long drop, ended the program at once"

echo "window-wine: passed; screenshots in $work"
