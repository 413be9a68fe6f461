#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-test Debug
cd build-test
ctest --output-on-failure -j "$(nproc)" --timeout 120
