#!/usr/bin/env bash
# Configures and builds into DIR (default build/) with the given build type and extra options.
# Used by run.sh and test.sh; the same build a person makes by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
type=${2:-Release}
shift $(( $# > 2 ? 2 : $# ))
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
