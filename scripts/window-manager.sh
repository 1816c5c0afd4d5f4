#!/usr/bin/env bash
# Sourced by run-tests.sh: a private X display (Xvfb) with a real window
# manager (openbox), so that tests can see where the window manager puts a
# window's frame. Xvfb alone has no window manager and hides such faults.
#
#   source scripts/window-manager.sh
#   start_window_manager     # exports ZQ_WM_DISPLAY (":N", or "unavailable")
#   ctest ...
#   stop_window_manager
#
# The display is not exported as DISPLAY: the other tests keep Qt's offscreen
# platform, and a test that wants the window manager opens ZQ_WM_DISPLAY
# itself. If the display cannot be started, start_window_manager warns and
# returns 0: the other tests still run, and the tests that need the display
# fail with a message that says why.

ZQ_WM_DIR=""
ZQ_WM_XVFB_PID=""
ZQ_WM_OPENBOX_PID=""

_zq_wm_unavailable() {
    echo "window-manager: $1; the tests that need a window manager will fail" >&2
    if [ -n "$ZQ_WM_DIR" ]; then
        for log in "$ZQ_WM_DIR"/*.log; do
            [ -s "$log" ] && tail -n 10 "$log" | sed "s|^|window-manager:   $(basename "$log"): |" >&2
        done
    fi
    return 0
}

start_window_manager() {
    export ZQ_WM_DISPLAY=unavailable
    if ! command -v Xvfb >/dev/null 2>&1 || ! command -v openbox >/dev/null 2>&1; then
        _zq_wm_unavailable "Xvfb or openbox is not installed (scripts/install-deps.sh --test brings them)"
        return 0
    fi
    ZQ_WM_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zq-wm.XXXXXX") || {
        _zq_wm_unavailable "cannot make a working directory"
        return 0
    }
    # Xvfb picks a free display number itself and writes it to the fd.
    exec {zq_wm_fd}<> <(:)
    Xvfb -displayfd "$zq_wm_fd" -screen 0 1280x1024x24 -nolisten tcp >"$ZQ_WM_DIR/xvfb.log" 2>&1 &
    ZQ_WM_XVFB_PID=$!
    local number="" tries=0
    until [ -n "$number" ]; do
        read -r -t 0.1 number <&"$zq_wm_fd" || true
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ] || ! kill -0 "$ZQ_WM_XVFB_PID" 2>/dev/null; then
            exec {zq_wm_fd}>&-
            _zq_wm_unavailable "Xvfb did not start"
            stop_window_manager
            return 0
        fi
    done
    exec {zq_wm_fd}>&-
    local display=":$number"
    # openbox announces itself on the root window (_NET_SUPPORTING_WM_CHECK)
    # once it manages the screen.
    HOME="$ZQ_WM_DIR" DISPLAY="$display" openbox --sm-disable >"$ZQ_WM_DIR/openbox.log" 2>&1 &
    ZQ_WM_OPENBOX_PID=$!
    tries=0
    until DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ] || ! kill -0 "$ZQ_WM_OPENBOX_PID" 2>/dev/null; then
            _zq_wm_unavailable "openbox did not start"
            stop_window_manager
            return 0
        fi
        sleep 0.05
    done
    export ZQ_WM_DISPLAY="$display"
    echo "window-manager: openbox on Xvfb display $display" >&2
    return 0
}

stop_window_manager() {
    # Only the two processes this script started, by their ids.
    [ -n "$ZQ_WM_OPENBOX_PID" ] && kill "$ZQ_WM_OPENBOX_PID" 2>/dev/null && wait "$ZQ_WM_OPENBOX_PID" 2>/dev/null
    [ -n "$ZQ_WM_XVFB_PID" ] && kill "$ZQ_WM_XVFB_PID" 2>/dev/null && wait "$ZQ_WM_XVFB_PID" 2>/dev/null
    [ -n "$ZQ_WM_DIR" ] && rm -rf "$ZQ_WM_DIR"
    ZQ_WM_OPENBOX_PID=""
    ZQ_WM_XVFB_PID=""
    ZQ_WM_DIR=""
    return 0
}
