#!/usr/bin/env bash
# Builds the web edition and runs its browser tests: the site served on
# 127.0.0.1, the system's Chromium driven by playwright-core (pinned in
# package-lock.json; it downloads no browser). Needs zqsim-batch from the
# release tree, whose output the tests compare with the page's.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/build-web.sh
if ! command -v npm >/dev/null; then
  echo "tests/web/run.sh: npm not found (it comes with Node.js)" >&2
  exit 1
fi
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
node --test tests/web/
