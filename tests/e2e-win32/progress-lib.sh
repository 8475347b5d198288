# Shared by the window tests under wine (sourced after tests/e2e/e2e-lib.sh, with box_text and
# work set).

# wait_for_images_read WHAT: waits up to 60 s until the progress dialog counts images read.
# A dropped folder is listed and sorted before its first image is read, in one step that
# Escape and closing wait for (some seconds under wine on a busy machine); what the tests
# cancel or close is a drop whose images are being read.
wait_for_images_read() {
    local count=""
    for _ in $(seq 120); do
        count=$(wine "$box_text" "Reading dropped files" </dev/null 2>>"$work/box-text.log" | tr -d '\r')
        [[ $count =~ ^[1-9][0-9]*\ images?\ read ]] && return 0
        sleep 0.5
    done
    fail "$1: the progress dialog counted no images read: '$count'"
}
