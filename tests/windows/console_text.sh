#!/usr/bin/env bash
# A Windows command's Japanese in a real console, not a pipe: the command
# runs under wine with a pseudo-terminal as its standard output (script(1)),
# so wine gives it a console, whose screen wine draws on that terminal. The
# text drawn must hold EXPECTED, and none of the mojibake that UTF-8 bytes
# turn into in a console ("è¨" for 設).
#
#   console_text.sh EXPECTED COMMAND [ARGUMENT]...   (COMMAND may start with env and wine)
set -euo pipefail
expected=$1
shift
command -v script >/dev/null || { echo "console_text: script(1) not found (util-linux)" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf -v line '%q ' "$@"
# script needs a terminal size for the console: 200 columns keep lines whole.
LANG=C.UTF-8 LC_ALL=C.UTF-8 COLUMNS=200 LINES=200 \
    timeout 300 script -qec "stty cols 200 rows 200 2>/dev/null; $line" "$log" >/dev/null </dev/null
# The screen without its control sequences; spaces may be drawn as cursor
# moves, so compare without them.
screen=$(sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b[()][A-Z0-9]//g; s/\x1b[=>]//g' "$log" | tr -d '\r ')
want=$(printf '%s' "$expected" | tr -d ' ')
if printf '%s' "$screen" | grep -q 'è¨'; then
    echo "console_text: the console shows mojibake:" >&2
    printf '%s\n' "$screen" | grep 'è¨' | head -3 >&2
    exit 1
fi
if ! printf '%s' "$screen" | grep -qF -- "$want"; then
    echo "console_text: '$expected' is not on the console; it shows:" >&2
    printf '%s\n' "$screen" | head -20 >&2
    exit 1
fi
echo "console_text: '$expected' on the console"
