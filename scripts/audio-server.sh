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
# works as root. A test that has stopped it (to see the program without an
# audio server) starts it again in the same directory with
#
#   bash scripts/audio-server.sh daemon "$XDG_RUNTIME_DIR"
# If it cannot be started, start_audio_server warns and
# returns 0 with ZQ_AUDIO_SERVER=unavailable: the other tests still run, and
# the tests that need the server fail with a message that says why.

ZQ_AUDIO_DIR=""
ZQ_AUDIO_KEEP_AWAKE_PID=""

# Warns that the server is not there, with the daemon's own last words.
_zq_audio_unavailable() {
    echo "audio-server: $1; the sound tests that need an audio server will fail" >&2
    if [ -n "$ZQ_AUDIO_DIR" ] && [ -s "$ZQ_AUDIO_DIR/pulseaudio.log" ]; then
        tail -n 20 "$ZQ_AUDIO_DIR/pulseaudio.log" | sed 's/^/audio-server:   /' >&2 || true
    fi
}

# Starts the daemon in runtime directory $1.
_zq_audio_daemon() {
    # -n: no default configuration (no hardware probing); a null sink to play
    # into, whose monitor the tests record; the native protocol for clients.
    # The daemon keeps its state (cookie, databases) inside the directory too.
    XDG_RUNTIME_DIR="$1" HOME="$1" XDG_CONFIG_HOME="$1" \
        pulseaudio -D -n --exit-idle-time=-1 --disallow-exit=no \
        --log-target=file:"$1/pulseaudio.log" \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix auth-anonymous=1" >/dev/null 2>&1
}

# The null sink sleeps while nothing plays and wakes up to 2 s late for the
# next sound (its default latency), which a sound card does not. A silent
# stream to server $1 keeps it running with a short latency, as a card runs;
# it ends with the server. Returns once the sink is awake.
_zq_audio_keep_awake() {
    PULSE_SERVER="$1" pacat --playback --raw --format=s16le --rate=44100 --channels=1 \
        --latency-msec=20 --client-name=zq-keep-awake </dev/zero >/dev/null 2>&1 &
    sleep 2.5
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
    if ! _zq_audio_daemon "$ZQ_AUDIO_DIR"; then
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
    _zq_audio_keep_awake "$server"
    ZQ_AUDIO_KEEP_AWAKE_PID=$!
    export ZQ_AUDIO_SERVER=running
    echo "audio-server: PulseAudio with a null sink at $PULSE_SERVER" >&2
    return 0
}

stop_audio_server() {
    if [ -n "${ZQ_AUDIO_KEEP_AWAKE_PID:-}" ]; then
        kill "$ZQ_AUDIO_KEEP_AWAKE_PID" 2>/dev/null && wait "$ZQ_AUDIO_KEEP_AWAKE_PID" 2>/dev/null
        ZQ_AUDIO_KEEP_AWAKE_PID=""
    fi
    if [ -n "$ZQ_AUDIO_DIR" ] && [ -d "$ZQ_AUDIO_DIR" ]; then
        # pulseaudio -k ends the daemon of this runtime directory (by the pid
        # file it keeps there), and no other.
        XDG_RUNTIME_DIR="$ZQ_AUDIO_DIR" pulseaudio -k >/dev/null 2>&1 || true
        rm -rf "$ZQ_AUDIO_DIR" || true
    fi
    ZQ_AUDIO_DIR=""
    return 0
}

# Run, not sourced: "daemon DIR" starts the daemon again in DIR.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    if [ "${1:-}" = daemon ] && [ -d "${2:-}" ]; then
        _zq_audio_daemon "$2" || exit 1
        until PULSE_SERVER="unix:$2/pulse/native" pactl info >/dev/null 2>&1; do sleep 0.05; done
        _zq_audio_keep_awake "unix:$2/pulse/native"
        exit 0
    fi
    echo "usage: source $0 (then start_audio_server), or: $0 daemon DIR" >&2
    exit 2
fi
