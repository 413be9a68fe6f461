#!/usr/bin/env bash
# fuzz.sh SECONDS: builds the libFuzzer targets with clang in build-fuzz/ and runs each one for
# SECONDS seconds on a scratch copy of its seed corpus (tests/fuzz/corpus/<target>/ is never
# written). Exits non-zero when a target finds a crash, after printing the input that did it;
# the input is kept under build-fuzz/findings/<target>/ to rerun: build-fuzz/<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh SECONDS" >&2
  exit 2
fi
seconds=$1
targets=(date_parse_fuzz number_rule_fuzz key_rule_fuzz split_fuzz weekday_list_fuzz)
build=build-fuzz
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DXH_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/xh-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "${targets[@]}"; do
  work="$scratch/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -R "tests/fuzz/corpus/$target/." "$work/corpus/"
  echo "== $target: ${seconds} s"
  # The scratch corpus alone is given, so that new inputs land only there.
  if "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=256 \
      -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" >"$work/log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$work/log" || true
    continue
  fi
  failed+=("$target")
  echo "!! $target found a fault:"
  pattern='^(property broken|expected:|got:|==[0-9]+== ?ERROR|.*runtime error|fatal error|terminate called|  what\(\)|SUMMARY)'
  if grep -q -E "$pattern" "$work/log"; then
    grep -E -A3 "$pattern" "$work/log" | head -40
  else
    tail -40 "$work/log"
  fi
  mkdir -p "$build/findings/$target"
  for input in "$work/artifacts"/*; do
    [ -e "$input" ] || continue
    cp "$input" "$build/findings/$target/"
    echo "input $(basename "$input") ($(stat -c %s "$input") bytes), kept in $build/findings/$target/:"
    od -A d -t x1z -v "$input" | head -20
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, no fault found"
