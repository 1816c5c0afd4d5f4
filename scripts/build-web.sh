#!/usr/bin/env bash
# Builds the web edition with Debian's Emscripten: the site in build/web/site
# (any static host can serve it), and build/web/test, the module's build with
# the entry points of the browser tests and the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

for tool in emcmake em++; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-web.sh: $tool not found: run scripts/install-deps.sh --web" >&2
    exit 1
  fi
done
# Emscripten's optimizer needs Debian's acorn, which a node that is not
# Debian's does not find by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake -S web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/web -j "$JOBS"

size=$(find build/web/site -type f -printf '%s\n' | awk '{s += $1} END {print s}')
echo "web edition: build/web/site, ${size} bytes"
