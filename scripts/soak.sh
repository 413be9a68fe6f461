#!/usr/bin/env bash
# soak.sh [CHANGES]: nothing lost under SIGKILL. One process makes CHANGES (default 1000)
# random adds, changes and deletes through the task database layer while a second one, a writer
# looping over transactions of its own, is killed with SIGKILL at random moments and started
# again. Then PRAGMA integrity_check must be "ok" and every reported success must be in the file.
# A share of the changes carries a value that the number rule refuses, as a user may type one:
# $SOAK_BAD_PERCENT, default 5. Builds in $SOAK_BUILD_DIR (default build-soak/); the database
# lives in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."

changes=${1:-1000}
if ! [[ $changes =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/soak.sh [CHANGES]" >&2
  exit 2
fi
build=${SOAK_BUILD_DIR:-build-soak}
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
cmake -S . -B "$build" -G Ninja -DXH_SOAK=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target xh-soak >/dev/null
soak=$PWD/$build/xh-soak
[[ $build = /* ]] && soak=$build/xh-soak

dir=$(mktemp -d "${TMPDIR:-/tmp}/xh-soak.XXXXXX")
killer=
cleanup() {
  if [ -n "$killer" ]; then
    kill "$killer" 2>/dev/null || true
    wait "$killer" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
tools/make-task-db "$dir" >/dev/null
db=$dir/XHdate.dll
seed=${SOAK_SEED:-$RANDOM$RANDOM}
echo "seed $seed, $changes changes, database in $dir"

# The killer: starts the writer, lets it run 5 to 60 ms, kills it with SIGKILL, and again,
# until the changes are done; counts the kills that hit a running writer.
(
  kills=0
  writer=
  trap 'kill -KILL "$writer" 2>/dev/null || true; wait "$writer" 2>/dev/null || true
    echo "$kills" >"$dir/kills"; exit 0' TERM
  while :; do
    "$soak" writer "$db" "$RANDOM$RANDOM" &
    writer=$!
    sleep "0.0$(printf '%02d' $((RANDOM % 56 + 5)))"
    if kill -KILL "$writer" 2>/dev/null; then
      status=0
      wait "$writer" 2>/dev/null || status=$?
      [ "$status" -eq 137 ] && kills=$((kills + 1))
    fi
  done
) &
killer=$!

status=0
"$soak" changes "$db" "$dir/journal" "$changes" "$seed" "${SOAK_BAD_PERCENT:-5}" || status=$?
kill -TERM "$killer"
wait "$killer" || true
killer=
echo "writer kills with SIGKILL: $(cat "$dir/kills" 2>/dev/null || echo 0)"
if ls "$dir"/XHdate.dll-journal >/dev/null 2>&1; then
  echo "a journal of the last killed writer is left; the check rolls it back"
fi
"$soak" check "$db" "$dir/journal" || status=$?
if [ "$status" -ne 0 ]; then
  echo "soak: reported successes were lost (see LOST above)" >&2
fi
exit "$status"
