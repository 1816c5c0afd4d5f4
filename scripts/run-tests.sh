#!/usr/bin/env bash
# Builds the release tree (program, tests, benchmarks) and the sanitizer tree
# (the Qt-free parts and their tests), and runs both suites through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake --preset release
cmake --build --preset release -j "$JOBS"
cmake --preset asan
cmake --build --preset asan -j "$JOBS"

# Tests that play sound need an audio server; they get a private PulseAudio
# daemon with a null sink for the length of the run.
source scripts/audio-server.sh
start_audio_server
trap stop_audio_server EXIT

ctest --preset release -j "$JOBS"
ctest --preset asan -j "$JOBS"
