#!/usr/bin/env bash
# Catalog dialog timings (run by hand): builds bench/catalog_dialog_bench.cpp against a build
# folder's libraries (a Release build by default) and runs it offscreen.
#   bash bench/catalog_dialog_bench.sh [BUILD_FOLDER]     (default build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
if [ ! -f "$build/libkvui.a" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target kvui -j2
fi
g++ -std=c++20 -O2 -I. bench/catalog_dialog_bench.cpp \
  -Wl,--whole-archive "$build/libkvui.a" -Wl,--no-whole-archive "$build/libkvcore.a" \
  $(pkg-config --cflags --libs Qt6Widgets Qt6PrintSupport) -lcups -fPIC -o "$build/catalog_dialog_bench"
QT_QPA_PLATFORM=offscreen "$build/catalog_dialog_bench" "$build/catalog_dialog_bench_data"
