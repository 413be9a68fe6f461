#!/usr/bin/env bash
# Builds the program and starts it. The task database build/XHdate.dll is made empty when none
# exists; an existing one, with its tasks, is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build Release -DBUILD_TESTING=OFF
[ -e build/XHdate.dll ] || tools/make-task-db build
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  echo "No DISPLAY: starting Xvfb on $DISPLAY (the window is not visible on this screen)."
  Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
exec_status=0
build/xhtimer || exec_status=$?
exit $exec_status
