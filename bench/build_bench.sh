#!/usr/bin/env bash
# Build Catalog timings (run by hand): a Release build of kavelund-cli and of the slide view
# benchmark, then
#   1. `kavelund-cli catalog build` (Auto Update, no window) of 1,000 and of 2,000 mixed
#      pictures of about 640 x 480 in the six formats (BMP 24-bit and RLE 8, GIF, PCX, TIFF,
#      IFF, Targa), made from six generated pictures converted by kavelund-cli itself and
#      copied under 8.3 names; once into an empty catalog, once more over the catalogued
#      files (every file then only has its location brought up to date);
#   2. the slide view of a 2,000-record catalog: Slide View to every slide painted, and one
#      page down to every slide painted (bench/slide_view_bench.cpp, offscreen).
#   bash bench/build_bench.sh [BUILD_FOLDER]     (default build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
runs=1
source bench/bench_common.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVELUND_BENCH=ON >/dev/null
cmake --build "$build" --target kavelund-cli slide_view_bench -j2 >/dev/null
cli="$build/kavelund-cli"
require_tools "$cli" /usr/bin/convert "$build/slide_view_bench"
bench_workdir
export KAVELUND_INI="$work/win.ini"

# Six source pictures, 640 x 480: gradients and shapes, so that they compress like pictures.
src="$work/src"
mkdir -p "$src"
/usr/bin/convert -size 640x480 gradient:navy-orange -swirl 90 BMP3:"$src/a.bmp"
/usr/bin/convert -size 640x480 radial-gradient:white-darkgreen -fill red -draw "circle 320,240 320,120" BMP3:"$src/b.bmp"
"$cli" convert "$src/a.bmp" "$src/p1.bmp" >/dev/null
"$cli" convert "$src/b.bmp" "$src/p2.rle" --depth 8 --compress >/dev/null
"$cli" convert "$src/a.bmp" "$src/p3.gif" --depth 8 >/dev/null
"$cli" convert "$src/b.bmp" "$src/p4.pcx" --depth 8 >/dev/null
"$cli" convert "$src/a.bmp" "$src/p5.tif" >/dev/null
"$cli" convert "$src/b.bmp" "$src/p6.iff" --depth 8 >/dev/null
"$cli" convert "$src/a.bmp" "$src/p7.tga" >/dev/null
sources=("$src/p1.bmp" "$src/p2.rle" "$src/p3.gif" "$src/p4.pcx" "$src/p5.tif" "$src/p6.iff" "$src/p7.tga")

make_folder() {  # make_folder DIR COUNT
  mkdir -p "$1"
  local i s ext
  for ((i = 0; i < $2; i++)); do
    s=${sources[$((i % ${#sources[@]}))]}
    ext=${s##*.}
    cp "$s" "$1/$(printf 'P%06d' "$i").${ext^^}"
  done
}

echo "| files | catalog | build (s) | per file (ms) | failed |"
echo "|---|---|---|---|---|"
for count in 1000 2000; do
  dir="$work/pics$count"
  make_folder "$dir" "$count"
  for pass in new again; do
    t0=$EPOCHREALTIME
    "$cli" catalog --file "$work/c$count.cat" build "$dir" --pattern '*.*' >"$work/out.txt" || true
    t=$(awk "BEGIN{printf \"%.2f\", $EPOCHREALTIME - $t0}")
    failed=$(grep -c '^failed' "$work/out.txt" || true)
    per=$(awk "BEGIN{printf \"%.1f\", 1000 * $t / $count}")
    echo "| $count | $pass | $t | $per | $failed |"
  done
done
echo
mkdir -p "$work/slides"
"$build/slide_view_bench" "$work/slides" 2000
