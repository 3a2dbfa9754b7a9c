#!/usr/bin/env bash
# Times colour reduction and RLE encoding: kavelund-cli converting a large 24-bit picture to
# 8, 4 and 1 bits (uncompressed and RLE), next to ImageMagick and Pillow reducing the same
# picture to as many colours.
#   bench/convert_bench.sh [BUILD_FOLDER]     (default: build; needs kavelund-cli built there)
# The jobs differ: we map every pixel to the exact nearest entry of a fixed palette (the
# 256-colour cube of a 24-bit image, the 16 standard colours, black and white); ImageMagick
# and Pillow first choose a palette for the picture (and ImageMagick dithers). The reference
# times therefore show the order of magnitude of "reduce a picture", not the same algorithm.
# Best wall time of RUNS runs, peak resident memory from GNU time.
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
require_tools "$cli" "$im" "$py" /usr/bin/time

bench_workdir

# A photo-like 24-bit picture: smooth gradients with noise, so most pixels differ.
"$py" - "$work" "$width" "$height" <<'PY'
import sys
from PIL import Image
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
r = Image.radial_gradient("L").resize((w, h))
g = Image.linear_gradient("L").resize((w, h))
b = Image.effect_noise((w, h), 40)
Image.merge("RGB", (r, g, b)).save(out + "/rgb24.bmp")
PY

src="$work/rgb24.bmp"
pyq='import sys; from PIL import Image; Image.open(sys.argv[1]).quantize(int(sys.argv[3])).save(sys.argv[2], "BMP")'
printf "%-16s %-10s %8s %9s %9s\n" task tool seconds peak_MB "ref/ours"
for task in 8bit rle8 4bit rle4 1bit; do
  case "$task" in
    8bit) args=(--format bmp --depth 8); colors=256; imc=() ;;
    rle8) args=(--format rle8 --depth 8); colors=256; imc=(-compress RLE) ;;
    4bit) args=(--format bmp --depth 4); colors=16; imc=() ;;
    rle4) args=(--format rle4 --depth 4); colors=16; imc=(-compress RLE) ;;
    1bit) args=(--format bmp --depth 1); colors=2; imc=() ;;
  esac
  read -r ot om < <(measure "$cli" convert "$src" "$work/out.bmp" "${args[@]}")
  printf "%-16s %-10s %8s %9.1f %9s\n" "$task" ours "$ot" "$(awk "BEGIN{print $om/1024}")" "-"
  read -r rt rm < <(measure "$im" "$src" -colors "$colors" "${imc[@]}" "BMP3:$work/out.bmp")
  printf "%-16s %-10s %8s %9.1f %9s\n" "$task" magick "$rt" "$(awk "BEGIN{print $rm/1024}")" \
    "$(awk "BEGIN{ if ($ot > 0) printf \"%.2f\", $rt / $ot; else print \"inf\" }")"
  read -r pt pm < <(measure "$py" -c "$pyq" "$src" "$work/out.bmp" "$colors")
  printf "%-16s %-10s %8s %9.1f %9s\n" "$task" pillow "$pt" "$(awk "BEGIN{print $pm/1024}")" \
    "$(awk "BEGIN{ if ($ot > 0) printf \"%.2f\", $pt / $ot; else print \"inf\" }")"
done
