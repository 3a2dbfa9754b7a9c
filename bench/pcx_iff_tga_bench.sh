#!/usr/bin/env bash
# Decode throughput of PCX, Targa and ILBM files: kavelund-cli against netpbm, ImageMagick and
# Pillow, side by side on the same large inputs.
#   bench/pcx_iff_tga_bench.sh [BUILD_FOLDER]   (default: build; a Release kavelund-cli)
# Inputs are made here (WIDTH x HEIGHT, default 4000 x 3000): a photo-like 24-bit picture and
# a 256-colour version of it, stored as
#   PCX  8-bit run-length (one plane + 256-colour palette) and 24-bit (three 8-bit planes)
#   TGA  8-bit colour-mapped RLE (type 9), 24-bit raw (type 2) and 24-bit RLE (type 10)
#   ILBM 8 planes ByteRun1 and 24 planes ByteRun1
# Each tool decodes each file RUNS times; the table shows the best processor time (the
# task-clock of `perf stat` when perf is there, else user + system from GNU time, which counts
# in 10 ms steps) and the reference's time divided by ours (above 1: we are faster);
# WALL=1 shows the best wall time instead (process start to exit), which on a busy machine
# mostly measures waiting for a processor. Our time is a full `kavelund-cli info` load: header
# pass, pixel pass and, for true colour, the sampled palette. A tool that cannot read a file
# shows "-".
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
require_tools "$cli" "$im" "$py" /usr/bin/time /usr/bin/pcxtoppm /usr/bin/tgatoppm /usr/bin/ilbmtoppm /usr/bin/ppmtoilbm
bench_workdir

"$py" - "$work" "$width" "$height" <<'PY'
import sys
from PIL import Image
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
r = Image.radial_gradient("L").resize((w, h))
g = Image.linear_gradient("L").resize((w, h))
noise = Image.effect_noise((w, h), 40)
rgb = Image.merge("RGB", (r, g, noise))
pal = rgb.quantize(256)
rgb.save(out + "/rgb.ppm")
pal.convert("RGB").save(out + "/pal.ppm")
pal.save(out + "/pal8.pcx")
rgb.save(out + "/rgb24.pcx")
pal.save(out + "/pal8-rle.tga", compression="tga_rle")
rgb.save(out + "/rgb24-raw.tga")
rgb.save(out + "/rgb24-rle.tga", compression="tga_rle")
PY
/usr/bin/ppmtoilbm -compress -maxplanes 8 "$work/pal.ppm" > "$work/pal8.lbm" 2>/dev/null
/usr/bin/ppmtoilbm -compress -24if "$work/rgb.ppm" > "$work/rgb24.lbm" 2>/dev/null

ratio() {
  if [ "$1" = "-" ]; then echo "-"; else awk "BEGIN{ if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"inf\" }"; fi
}

pyload='import sys; from PIL import Image; Image.open(sys.argv[1]).load()'
printf "%-16s %10s %8s %8s %8s %8s %8s %8s %8s\n" file size_MB ours netpbm IM Pillow net/ours IM/ours Pil/ours
for f in pal8.pcx rgb24.pcx pal8-rle.tga rgb24-raw.tga rgb24-rle.tga pal8.lbm rgb24.lbm; do
  src="$work/$f"
  case "$f" in
    *.pcx) net=/usr/bin/pcxtoppm ;;
    *.tga) net=/usr/bin/tgatoppm ;;
    *.lbm) net=/usr/bin/ilbmtoppm ;;
  esac
  ours=$(measure_processor "$cli" info "$src")
  [ "$ours" = "-" ] && { echo "kavelund-cli failed on $f" >&2; cat "$work/err.txt" >&2; exit 1; }
  netpbm=$(measure_processor "$net" "$src")
  magick=$(measure_processor "$im" "$src" null:)
  pillow=$(measure_processor "$py" -c "$pyload" "$src")
  size=$(awk "BEGIN{printf \"%.1f\", $(stat -c %s "$src") / 1048576}")
  printf "%-16s %10s %8s %8s %8s %8s %8s %8s %8s\n" "$f" "$size" "$ours" "$netpbm" "$magick" "$pillow" \
    "$(ratio "$netpbm" "$ours")" "$(ratio "$magick" "$ours")" "$(ratio "$pillow" "$ours")"
done
