#!/usr/bin/env bash
# Builds the release tree (program, tests, benchmarks), the sanitizer tree
# (the Qt-free parts and their tests) and the Windows cross build (the
# Qt-free parts, their tests and the commands, run under wine), and runs the
# three suites through ctest; then builds the web edition and runs its tests
# in the system's Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset release
cmake --build --preset release -j "$JOBS"
cmake --preset asan
cmake --build --preset asan -j "$JOBS"
cmake --preset mingw
cmake --build --preset mingw -j "$JOBS"

# Tests that play sound need an audio server; they get a private PulseAudio
# daemon with a null sink for the length of the run.
source scripts/audio-server.sh
start_audio_server
# The frame test needs a real window manager: openbox on a private display.
source scripts/window-manager.sh
start_window_manager
trap 'stop_audio_server; stop_window_manager' EXIT

ctest --preset release -j "$JOBS"
ctest --preset asan -j "$JOBS"
ctest --preset mingw -j "$JOBS"

bash tests/web/run.sh
