#!/usr/bin/env bash
# The scripts' X server helper (scripts/xvfb.sh): a script that fails before its server is up
# stops nothing of its caller, each server gets a display of its own, and stopping one stops
# only that one.
#   xvfb_test.sh HELPER
set -euo pipefail
helper=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The failing script is a child in this shell's process group: a signal to its group would end
# this test too.
if bash -c 'set -e; source "$1"; trap xvfb_stop EXIT; false' _ "$helper"; then
  fail "the failing script succeeded"
fi
echo "ok: a script that failed before its server was up stopped nothing of its caller"

source "$helper"
xvfb_start
first=$DISPLAY
first_pid=$xvfb_pid
xvfb_pid=""
xvfb_start
second=$DISPLAY
second_pid=$xvfb_pid
[ "$first" != "$second" ] || fail "both servers took $first"
xdpyinfo -display "$first" >/dev/null 2>&1 || fail "the server on $first does not answer"
xdpyinfo -display "$second" >/dev/null 2>&1 || fail "the server on $second does not answer"
xvfb_stop
if kill -0 "$second_pid" 2>/dev/null; then fail "the server on $second still runs"; fi
xdpyinfo -display "$first" >/dev/null 2>&1 || fail "stopping $second stopped $first"
xvfb_pid=$first_pid
xvfb_stop
if kill -0 "$first_pid" 2>/dev/null; then fail "the server on $first still runs"; fi
echo "ok: $first and $second, each stopped by itself"
