#!/usr/bin/env bash
# The Debian package, as a distribution and a user meet it:
#   1. cpack builds it from the build tree;
#   2. lintian, with every tag down to the pedantic ones shown (-I --pedantic),
#      finds no tag at all but those overridden, each with its reason, in
#      resources/package/lintian-overrides (installed with the package);
#   3. it is installed: with dpkg -i when we are root (CI machines are
#      disposable; it is removed again at the end), otherwise unpacked into a
#      temporary root;
#   4. the installed program comes up under Xvfb with its title, its ReadMe
#      item opens the installed readme.txt (a stand-in opener on PATH records
#      what it got), and it ends from its menu (ファイル > 終了); the installed
#      zqsim-batch answers --version.
#
#   deb_test.sh <build tree> <work folder> <package> <version>
set -euo pipefail
build=$1 work=$2 package=$3 version=$4

rm -rf "$work"
mkdir -p "$work"
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    if [ "${installed_with_dpkg:-0}" = 1 ]; then
        dpkg_locked -r "$package" >/dev/null || echo "deb_test: could not remove $package again" >&2
    fi
}
trap cleanup EXIT

# dpkg, waiting for another dpkg or apt run to end.
dpkg_locked() {
    for _ in $(seq 60); do
        if dpkg "$@" 2>"$work/dpkg.err"; then return 0; fi
        grep -q 'lock' "$work/dpkg.err" || { cat "$work/dpkg.err" >&2; return 1; }
        sleep 2
    done
    cat "$work/dpkg.err" >&2
    return 1
}

echo "== cpack"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/"${package}"_"${version}"_*.deb)
echo "$deb ($(du -k "$deb" | cut -f1) kB)"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

echo "== lintian"
# An override that no longer matches a tag is reported (unused-override, at
# the info level) and fails the run too.
lintian --info --display-info --pedantic --fail-on error,warning,info,pedantic "$deb" |
    tee "$work/lintian.log"
echo "lintian: $(grep -c '^[EWIXP]:' "$work/lintian.log" || true) tags beyond the overridden ones"

echo "== install"
if [ "$(id -u)" -eq 0 ] && command -v dpkg >/dev/null; then
    dpkg_locked -i "$deb"
    installed_with_dpkg=1
    root=""
else
    root="$work/root"
    dpkg-deb -x "$deb" "$root"
    echo "not root: unpacked into $root"
fi

echo "== installed zqsim-batch --version"
"$root/usr/bin/zqsim-batch" --version | tee "$work/batch-version.txt"
grep -q "$version" "$work/batch-version.txt"

echo "== installed zqsim under Xvfb"
# A free display number, chosen by the server itself.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
mkdir -m 700 "$work/runtime" "$work/opener"
cat >"$work/opener/xdg-open" <<OPENER
#!/bin/sh
{ pwd; echo "\$1"; } > "$work/opened.part" && mv "$work/opened.part" "$work/opened"
OPENER
chmod +x "$work/opener/xdg-open"
PATH="$work/opener:$PATH" XDG_RUNTIME_DIR="$work/runtime" PULSE_SERVER=none QT_QPA_PLATFORM=xcb \
    "$root/usr/games/zqsim" >"$work/app.log" 2>&1 &
app=$!
window=""
for _ in $(seq 200); do
    window=$(xdotool search --name '^Zelvona Quindo Simulator Ver' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$window" ]; then
    echo "deb_test: the installed program did not come up" >&2
    cat "$work/app.log" >&2
    exit 1
fi
echo "window: $(xdotool getwindowname "$window")"
sleep 0.5
# Keys go through the XTEST extension to the focused window, as a keyboard's
# would (an event sent to a window would fail once 終了 has destroyed it).
xdotool windowfocus --sync "$window"
xdotool key alt+h
sleep 0.3
xdotool key r
for _ in $(seq 100); do [ -s "$work/opened" ] && break; sleep 0.05; done
want_dir=$(cd "$root/usr/games" && pwd -P)
want_file=$(cd "$root/usr/share/doc/$package" && pwd -P)/readme.txt
if [ "$(sed -n 1p "$work/opened" 2>/dev/null)" != "$want_dir" ] ||
   [ "$(sed -n 2p "$work/opened" 2>/dev/null)" != "$want_file" ]; then
    echo "deb_test: ReadMe should open $want_file in $want_dir; the opener got:" >&2
    cat "$work/opened" >&2 2>/dev/null || echo "(nothing: it was not started)" >&2
    exit 1
fi
echo "ReadMe opened $want_file in $want_dir"
xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$app" 2>/dev/null; then
    echo "deb_test: the installed program did not end from its menu" >&2
    exit 1
fi
status=0
wait "$app" || status=$?
app=""
echo "the program ended with status $status"
[ "$status" -eq 0 ]
