#!/usr/bin/env bash
# Sourced by run-tests.sh: a private PulseAudio daemon with a null sink, so
# that sound tests play and record on a machine without a sound card.
#
#   source scripts/audio-server.sh
#   start_audio_server     # exports XDG_RUNTIME_DIR, PULSE_SERVER, ZQ_AUDIO_SERVER
#   ctest ...
#   stop_audio_server
#
# The daemon lives in its own runtime directory and answers only there; it
# works as root. If it cannot be started, start_audio_server warns and
# returns 0 with ZQ_AUDIO_SERVER=unavailable: the other tests still run, and
# the tests that need the server fail with a message that says why.

ZQ_AUDIO_DIR=""

# Warns that the server is not there, with the daemon's own last words.
_zq_audio_unavailable() {
    echo "audio-server: $1; the sound tests that need an audio server will fail" >&2
    if [ -n "$ZQ_AUDIO_DIR" ] && [ -s "$ZQ_AUDIO_DIR/pulseaudio.log" ]; then
        tail -n 20 "$ZQ_AUDIO_DIR/pulseaudio.log" | sed 's/^/audio-server:   /' >&2 || true
    fi
}

start_audio_server() {
    export ZQ_AUDIO_SERVER=unavailable
    if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1; then
        _zq_audio_unavailable "pulseaudio or pactl is not installed (scripts/install-deps.sh brings them)"
        return 0
    fi
    ZQ_AUDIO_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zq-audio.XXXXXX") || {
        _zq_audio_unavailable "cannot make a runtime directory"
        return 0
    }
    chmod 700 "$ZQ_AUDIO_DIR"
    local log="$ZQ_AUDIO_DIR/pulseaudio.log"
    # -n: no default configuration (no hardware probing); a null sink to play
    # into, whose monitor the tests record; the native protocol for clients.
    # The daemon keeps its state (cookie, databases) inside the directory too.
    if ! XDG_RUNTIME_DIR="$ZQ_AUDIO_DIR" HOME="$ZQ_AUDIO_DIR" XDG_CONFIG_HOME="$ZQ_AUDIO_DIR" \
        pulseaudio -D -n --exit-idle-time=-1 --disallow-exit=no \
        --log-target=file:"$log" \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix auth-anonymous=1" >/dev/null 2>&1; then
        _zq_audio_unavailable "pulseaudio did not start"
        return 0
    fi
    local server="unix:$ZQ_AUDIO_DIR/pulse/native"
    local tries=0
    until PULSE_SERVER="$server" pactl info >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then  # 5 s
            _zq_audio_unavailable "pulseaudio does not answer"
            XDG_RUNTIME_DIR="$ZQ_AUDIO_DIR" pulseaudio -k >/dev/null 2>&1 || true
            return 0
        fi
        sleep 0.05
    done
    export XDG_RUNTIME_DIR="$ZQ_AUDIO_DIR"
    export PULSE_SERVER="$server"
    export ZQ_AUDIO_SERVER=running
    echo "audio-server: PulseAudio with a null sink at $PULSE_SERVER" >&2
    return 0
}

stop_audio_server() {
    if [ -n "$ZQ_AUDIO_DIR" ] && [ -d "$ZQ_AUDIO_DIR" ]; then
        # pulseaudio -k ends the daemon of this runtime directory (by the pid
        # file it keeps there), and no other.
        XDG_RUNTIME_DIR="$ZQ_AUDIO_DIR" pulseaudio -k >/dev/null 2>&1 || true
        rm -rf "$ZQ_AUDIO_DIR" || true
    fi
    ZQ_AUDIO_DIR=""
    return 0
}
