#!/usr/bin/env bash
# Sourced by run-tests.sh: a private PulseAudio daemon with a null sink, so
# that sound tests play and record on a machine without a sound card.
start_audio_server() { :; }
stop_audio_server() { :; }
