#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test with ctest: once as built
# for a user to debug, once with AddressSanitizer and UndefinedBehaviorSanitizer; then the
# end-to-end suite against the release program through a real X server, on bare X and under
# openbox, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

scripts/build.sh build-test Debug
(cd build-test && ctest --output-on-failure -j "$jobs" --timeout 120)

scripts/build.sh build-asan Debug -DXH_SANITIZE=ON
# intercept_tls_get_addr=0: GCC 12's leak checker crashes ("Tracer caught signal 11") reading
# the dynamic TLS of a library loaded while other threads run, as libjpeg is when the first
# JPEG picture is drawn; the program's own memory is checked all the same.
(cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" --timeout 240)

scripts/build.sh build Release -DBUILD_TESTING=OFF
tests/e2e/run.sh build/xhtimer

if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh "${XH_FUZZ_SECONDS:-20}"; fi
