#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers, then runs one:
#   scripts/fuzz.sh NAME [SECONDS]     e.g. scripts/fuzz.sh bmp_fuzz 60
set -euo pipefail
cd "$(dirname "$0")/.."
name="$1"; secs="${2:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVELUND_UI=OFF -DKAVELUND_FUZZ=ON -DKAVELUND_SANITIZE=ON >/dev/null
cmake --build build-fuzz --target "$name" -j"$(nproc)"
seeds=$(mktemp -d)
while read -r line; do
  case "$line" in
    ""|"#"*|ext:*) continue;;
    src:*) cp -r "fuzz/${line#src:}" "$seeds/" 2>/dev/null || true;;
    *) cp -r "../shared/corpus/$line" "$seeds/" 2>/dev/null || true;;
  esac
done < "fuzz/$name.seeds"
mkdir -p fuzz/corpus-out/"$name"
./build-fuzz/fuzz/"$name" -max_total_time="$secs" -rss_limit_mb=2048 fuzz/corpus-out/"$name" "$seeds"
