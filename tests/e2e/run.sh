#!/usr/bin/env bash
# Runs the end-to-end suite against a release executable (default build/xhtimer): every case
# on bare X, then under openbox, each in a world of its own (tests/e2e/world.py).
#   tests/e2e/run.sh [EXECUTABLE] [unittest arguments, e.g. -k about]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../../build/xhtimer}")
shift || true
[ -x "$program" ] || { echo "e2e: no executable at $program" >&2; exit 2; }
cd "$here"
status=0
for wm in none openbox; do
  echo "== end-to-end, window manager: $wm"
  XH_E2E_PROGRAM=$program XH_E2E_WM=$wm /usr/bin/python3 -m unittest test_desktop "$@" || status=1
done
exit $status
