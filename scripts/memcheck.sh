#!/usr/bin/env bash
# memcheck.sh: builds the database layer tests and the countdown tests (Debug, in
# build-memcheck/) and runs each under valgrind's memcheck. Clean means no invalid read or
# write, no definite or indirect leak, and every test passing. Library-internal reports are
# suppressed in tests/valgrind.supp. Logs: build-memcheck/memcheck/. Takes about 15 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v valgrind >/dev/null; then
  echo "memcheck.sh needs valgrind (apt-get install valgrind)" >&2
  exit 2
fi
build=build-memcheck
tests=(task_database_test countdown_test)
# Fails only under valgrind: its long double has 64 bits, and SQLite prints reals through one,
# so the stored text of a real shows other digits. ctest runs it natively.
valgrind_only_failures=(TaskDatabaseTest.NumberRule)

jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
logs=$build/memcheck
mkdir -p "$logs"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8
failed=0
for test in "${tests[@]}"; do
  if ! ninja -C "$build" -t query "$test" >/dev/null 2>&1; then
    echo "skipped $test: the build has no such test program yet"
    continue
  fi
  if ! cmake --build "$build" -j "$jobs" --target "$test" >"$logs/$test.build" 2>&1; then
    echo "!! $test does not build:"
    grep -E 'error|FAILED' "$logs/$test.build" | head -20
    failed=1
    continue
  fi
  echo "== $test under memcheck"
  status=0
  valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=1 --suppressions=tests/valgrind.supp --num-callers=40 \
    --log-file="$logs/$test.valgrind" "$build/$test" >"$logs/$test.out" 2>&1 || status=$?
  grep -E '(definitely|indirectly|possibly) lost:|still reachable:|ERROR SUMMARY' \
    "$logs/$test.valgrind" | sed 's/^==[0-9]*== */  /'
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$logs/$test.valgrind" | tail -1)
  if [ "${errors:-1}" != 0 ]; then
    echo "!! $test: memcheck found $errors errors (full report: $logs/$test.valgrind):"
    sed -n -E '/^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|Source and|Argument|[0-9,]+ (\([0-9,]+ direct, [0-9,]+ indirect\) )?bytes in)/,/^==[0-9]+== $/p' \
      "$logs/$test.valgrind" | head -80
    failed=1
  fi
  # The tests' own outcome: each failing test, less the ones that fail only under valgrind.
  mapfile -t failures < <(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_./]*\) (.*/\1/p' "$logs/$test.out")
  for name in "${failures[@]}"; do
    if printf '%s\n' "${valgrind_only_failures[@]}" | grep -qxF "$name"; then
      echo "  $name failed, as it does under valgrind only (see the script)"
    else
      echo "!! $test: $name failed (output: $logs/$test.out)"
      failed=1
    fi
  done
  if [ "$status" -ne 0 ] && [ "${errors:-1}" = 0 ] && [ ${#failures[@]} -eq 0 ]; then
    echo "!! $test ended with status $status (output: $logs/$test.out)"
    failed=1
  fi
  grep -E '^\[  PASSED  \]|^\[==========\] .* ran' "$logs/$test.out" | sed 's/^/  /'
done

if [ "$failed" -ne 0 ]; then
  echo "memcheck: not clean" >&2
  exit 1
fi
echo "memcheck: clean"
