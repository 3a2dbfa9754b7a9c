#!/usr/bin/env bash
# Catalog timings (run by hand): builds bench/catalog_bench.cpp against a build folder's core
# library and runs it in a folder on the same disk as the build.
#   bash bench/catalog_bench.sh [BUILD_FOLDER]     (default build-release, Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
if [ ! -f "$build/libkvcore.a" ]; then
  cmake -S . -B "$build" -G Ninja -DKAVELUND_UI=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target kvcore -j2
fi
g++ -std=c++20 -O2 -I. bench/catalog_bench.cpp "$build/libkvcore.a" -o "$build/catalog_bench"
"$build/catalog_bench" "$build/catalog_bench_data"
