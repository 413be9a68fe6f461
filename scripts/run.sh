#!/usr/bin/env bash
# Builds the program and starts it. The task database build/XHdate.dll is made empty when none
# exists; an existing one, with its tasks, is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build Release -DBUILD_TESTING=OFF
[ -e build/XHdate.dll ] || tools/make-task-db build
if [ -z "${DISPLAY:-}" ]; then
  source scripts/xvfb.sh
  trap xvfb_stop EXIT
  xvfb_start
  echo "No DISPLAY: started Xvfb on $DISPLAY (the window is not visible on this screen)."
fi
exec_status=0
build/xhtimer || exec_status=$?
exit $exec_status
