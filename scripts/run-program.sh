#!/usr/bin/env bash
# Starts the program from a build tree.
set -euo pipefail
tree=${1:-build/release}
exec "$tree/src/app/zqsim"
