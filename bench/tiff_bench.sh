#!/usr/bin/env bash
# Times TIFF decoding by kavelund-cli against libtiff's tools, ImageMagick and Pillow on large
# files, side by side in one run.
#   bench/tiff_bench.sh [BUILD_FOLDER]     (default: build; needs kavelund-cli built there)
# Inputs are made here: a photo-like 24-bit RGB picture and an 8-bit grey one, each written
# by tiffcp uncompressed, LZW, LZW with horizontal differencing and PackBits.
# Decoders: ours (`kavelund-cli info`: both passes of the load), libtiff (`tiffcp -c none`:
# decode and write uncompressed; `tiff2rgba`: decode to RGBA and write), ImageMagick
# (`convert FILE null:`) and Pillow (`Image.open(FILE).load()`).
# Each tool runs RUNS times; the table shows the best processor time (user + system, which
# other work on a shared machine disturbs far less than wall time), the best wall time, and
# the reference's processor time divided by ours (above 1: we are faster).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cli="$build/kavelund-cli"
im=/usr/bin/convert
py=/usr/bin/python3
runs="${RUNS:-3}"
width="${WIDTH:-4000}"
height="${HEIGHT:-3000}"
source bench/bench_common.sh
require_tools "$cli" "$im" "$py" /usr/bin/time /usr/bin/tiffcp /usr/bin/tiff2rgba

bench_workdir

"$py" - "$work" "$width" "$height" <<'PY'
import sys
from PIL import Image
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
r = Image.radial_gradient("L").resize((w, h))
g = Image.linear_gradient("L").resize((w, h))
noise = Image.effect_noise((w, h), 20)
Image.merge("RGB", (r, g, noise)).save(out + "/rgb.tif")
Image.blend(g, noise, 0.3).save(out + "/grey.tif")
PY
for src in rgb grey; do
  tiffcp -c none -r 64 "$work/$src.tif" "$work/$src-none.tif"
  tiffcp -c lzw -r 64 "$work/$src.tif" "$work/$src-lzw.tif"
  tiffcp -c lzw:2 -r 64 "$work/$src.tif" "$work/$src-lzw2.tif"
  tiffcp -c packbits -r 64 "$work/$src.tif" "$work/$src-packbits.tif"
done

printf "%-16s %7s %-10s %8s %8s %9s\n" input MB tool cpu_s wall_s "ref/ours"
for src in rgb grey; do
  for comp in none lzw lzw2 packbits; do
    f="$work/$src-$comp.tif"
    mb=$(awk "BEGIN{printf \"%.1f\", $(stat -c %s "$f")/1048576}")
    read -r ours ourswall < <(measure_cpu "$cli" info "$f")
    printf "%-16s %7s %-10s %8s %8s %9s\n" "$src-$comp" "$mb" ours "$ours" "$ourswall" "-"
    for ref in tiffcp tiff2rgba magick pillow; do
      case "$ref" in
        tiffcp) read -r t tw < <(measure_cpu /usr/bin/tiffcp -c none "$f" "$work/out.tif") ;;
        tiff2rgba) read -r t tw < <(measure_cpu /usr/bin/tiff2rgba "$f" "$work/out.tif") ;;
        magick) read -r t tw < <(measure_cpu "$im" "$f" null:) ;;
        pillow) read -r t tw < <(measure_cpu "$py" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).load()' "$f") ;;
      esac
      ratio=$(awk "BEGIN{ if ($ours > 0) printf \"%.2f\", $t / $ours; else print \"inf\" }")
      printf "%-16s %7s %-10s %8s %8s %9s\n" "$src-$comp" "" "$ref" "$t" "$tw" "$ratio"
    done
  done
done
