#!/usr/bin/env bash
# Find in the Win32 window's listing of 20,000 reports, under wine, as a figure: the
# benchmark corpus's 2,000 images, each linked ten times into one folder, dropped on the
# window; then, for each text, the count as it is typed and Find Next, F3 and Shift+F3
# (bench/window_find_win32.cpp). Prints the listing's size and the median and slowest times.
#
# Needs the Windows build of scripts/test (build-windows) and the corpus of scripts/bench
# (build-bench/bench/corpus; BENCH_BUILD names another build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
windows="$root/build-windows"
corpus="$root/${BENCH_BUILD:-build-bench}/bench/corpus"
[ -f "$windows/CMakeCache.txt" ] || { echo "window-find-wine: no Windows build; run scripts/test first" >&2; exit 1; }
[ -f "$corpus/all.list" ] || { echo "window-find-wine: no corpus in $corpus; run scripts/bench first" >&2; exit 1; }
cmake -S . -B "$windows" -DQUARROW_BUILD_BENCH=ON >/dev/null
cmake --build "$windows" -j"$(nproc)" --target quarrow-window-find >/dev/null

links="$windows/bench/find-20000"
if [ ! -f "$links/.complete" ]; then
    rm -rf "$links"
    mkdir -p "$links"
    perl -e 'my ($corpus, $links) = @ARGV; open(my $list, "<", "$corpus/all.list") or die "$!\n";
             chomp(my @images = <$list>);
             for my $round (0 .. 9) { for (@images) { link("$corpus/$_", "$links/r$round-$_") or die "link: $!\n" } }' \
        "$corpus" "$links"
    touch "$links/.complete"
fi

work=$(mktemp -d)
xvfb_pid=""
finish() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wine_stop
    rm -rf "$work"
}
# shellcheck source=scripts/wine-session
. scripts/wine-session
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
wine_start "$windows" </dev/null >/dev/null
wine "$windows/bench/quarrow-window-find.exe" "$(winepath -w "$links" 2>/dev/null)" readme "ångström" tracker.mod </dev/null |
    tr -d '\r'
