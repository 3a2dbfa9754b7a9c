#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build's tests offscreen,
# then the unit tests again in a build with address and undefined-behaviour sanitizers. Each
# run has a temporary folder of its own and fails when a test leaves anything in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

bash scripts/build.sh build
bash scripts/ctest-clean.sh build --output-on-failure -j"$(nproc)"

bash scripts/build.sh build-asan -DKAVELUND_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash scripts/ctest-clean.sh build-asan --output-on-failure -j"$(nproc)" -L 'core|ui'
