#!/usr/bin/env bash
# zqsim-batch under a POSIX shell: an interrupt (SIGINT, as Ctrl-C sends) and
# a memory limit (ulimit -v) that leaves no room for the threads asked for.
#   interrupt_and_limits.sh PROGRAM interrupt|limits
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $2 in
interrupt)
  # First interrupt: the completed stays' figures, marked cancelled, status 130.
  "$program" --main all --sub all --stays 100000000 --threads 2 --seed 5 --format csv \
    >"$work/out" 2>"$work/err" &
  pid=$!
  sleep 1
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 130 ] || fail "status $status after one interrupt (stderr: $(cat "$work/err"))"
  rows=$(grep -c ',figure,spins_mean,' "$work/out")
  [ "$rows" -eq 36 ] || fail "$rows pairs in the output, expected 36"
  grep -q '^1,1,fall,5,2,100000000,[1-9][0-9]*,1,figure,spins_mean,' "$work/out" ||
    fail "the first pair's row is not marked cancelled with its completed stays: $(sed -n 2p "$work/out")"
  # A second interrupt ends the program at once.
  "$program" --main all --sub all --stays 100000000 --threads 2 >"$work/out" 2>"$work/err" &
  pid=$!
  sleep 0.5
  # Two signals sent together may arrive as one: the second a moment later.
  kill -INT "$pid"
  sleep 0.2
  kill -INT "$pid"
  started=$(date +%s)
  wait "$pid"
  status=$?
  [ "$status" -eq 130 ] || fail "status $status after two interrupts"
  [ $(( $(date +%s) - started )) -le 2 ] || fail "two interrupts did not end it at once"
  ;;
limits)
  # Whatever the limit, the command either runs or ends in one line with status 1;
  # it never aborts.
  for limit in 40000 80000 160000 320000; do
    ( ulimit -v $limit; exec "$program" --main all --sub all --stays 200000 --threads 256 --seed 1 ) \
      >"$work/out" 2>"$work/err"
    status=$?
    lines=$(wc -l <"$work/err")
    case $status in
      0) [ -s "$work/out" ] || fail "limit $limit: status 0 without output" ;;
      1) [ "$lines" -eq 1 ] || fail "limit $limit: $lines lines on stderr: $(cat "$work/err")"
         grep -q '^zqsim-batch: ' "$work/err" || fail "limit $limit: $(cat "$work/err")"
         [ ! -s "$work/out" ] || fail "limit $limit: output written on a failure"
         refused=yes ;;
      *) fail "limit $limit: status $status ($(cat "$work/err"))" ;;
    esac
  done
  [ "${refused:-}" = yes ] || fail "no limit made the job fail: the test proves nothing"
  ;;
*) fail "unknown case $2" ;;
esac
echo ok
