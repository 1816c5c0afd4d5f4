#!/usr/bin/env bash
# Takes the screenshots of the metainfo from the real program on a virtual
# display: the main window after a few hundred stays, with the Japanese
# face of the window and no desktop around it.
#
#   scripts/take-screenshots.sh [build tree]     (default: build/release)
#
# Needs xvfb, xauth, x11-utils, xdotool and imagemagick (install-deps.sh --test).
# Writes resources/screenshots/main-window.png and puts its size into the
# metainfo.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build/release}
program="$tree/src/app/zqsim"
out=resources/screenshots
[ -x "$program" ] || { echo "take-screenshots: no program at $program; build it first" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number, chosen by the server itself.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# A private runtime directory (the instance lock) and no audio server: the
# cue falls back to the beep and does not hold the window.
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" PULSE_SERVER=none QT_QPA_PLATFORM=xcb "$program" >"$work/app.log" 2>&1 &
app=$!

window=""
for _ in $(seq 200); do
    window=$(xdotool search --name '^Zelvona Quindo Simulator Ver' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || { echo "take-screenshots: the window did not come up" >&2; cat "$work/app.log" >&2; exit 1; }
sleep 0.5

# Start has the focus after start-up and again after every run: each Return
# is one stay.
xdotool windowfocus --sync "$window"
for _ in $(seq 300); do
    xdotool key --window "$window" Return
    sleep 0.02
done
sleep 1

import -window "$window" "$work/shot.png"
# Metadata that changes from run to run (times) is left out.
convert "$work/shot.png" -strip "$out/main-window.png"
size=$(identify -format '%w %h' "$out/main-window.png")
read -r width height <<<"$size"
metainfo=$(ls resources/*.metainfo.xml)
sed -i -E "s|(<image type=\"source\") width=\"[^\"]*\" height=\"[^\"]*\"(>[^<]*/main-window.png<)|\1 width=\"$width\" height=\"$height\"\2|" "$metainfo"
echo "$out/main-window.png: $width x $height (written into $metainfo)"
