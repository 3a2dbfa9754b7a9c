#!/usr/bin/env bash
# Peak memory of converting a large picture between depths and compressions: kavelund-cli
# converting a 4000 x 3000 picture from each of 24-bit, 8-bit, RLE 8, 4-bit, RLE 4 and 1-bit
# BMP to each of those, with the peak resident memory set against the larger of the picture
# in memory before (the PackedDib as loaded: an RLE picture stays compressed) and after,
# with and without what the program occupies before it loads anything.
#   bench/conversion_memory_bench.sh [BUILD_FOLDER]   (default: build; needs kavelund-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cli="$build/kavelund-cli"
py=/usr/bin/python3
runs="${RUNS:-1}"
width="${WIDTH:-4000}"
height="${HEIGHT:-3000}"
source bench/bench_common.sh
require_tools "$cli" "$py" /usr/bin/time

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
Image.new("RGB", (4, 4)).save(out + "/tiny.bmp")
PY

# The other sources are made by our own converter from the 24-bit one.
declare -A args=(
  [rgb24]="--format bmp --depth 24" [pal8]="--format bmp --depth 8" [rle8]="--format rle8 --depth 8"
  [pal4]="--format bmp --depth 4" [rle4]="--format rle4 --depth 4" [pal1]="--format bmp --depth 1")
kinds=(rgb24 pal8 rle8 pal4 rle4 pal1)
for k in "${kinds[@]:1}"; do
  # shellcheck disable=SC2086
  "$cli" convert "$work/rgb24.bmp" "$work/$k.bmp" ${args[$k]} >/dev/null
done

# The PackedDib of a BMP file is the file without its 14-byte file header.
dib_mb() { awk "BEGIN{printf \"%.1f\", ($(stat -c %s "$1") - 14) / 1048576}"; }

# What the program itself occupies (code, libraries, heap): converting a 4 x 4 picture.
read -r _ base < <(measure "$cli" convert "$work/tiny.bmp" "$work/out.bmp" --format bmp --depth 8)
bm=$(awk "BEGIN{printf \"%.1f\", $base / 1024}")
echo "program alone: $bm MB"

printf "%-6s %-6s %9s %9s %9s %8s %7s %9s\n" from to from_MB to_MB peak_MB seconds ratio "-program"
worst=0 worstnet=0
for from in "${kinds[@]}"; do
  for to in "${kinds[@]}"; do
    [ "$from" = "$to" ] && continue
    # shellcheck disable=SC2086
    read -r t m < <(measure "$cli" convert "$work/$from.bmp" "$work/out.bmp" ${args[$to]})
    fm=$(dib_mb "$work/$from.bmp")
    tm=$(dib_mb "$work/out.bmp")
    pm=$(awk "BEGIN{printf \"%.1f\", $m / 1024}")
    ratio=$(awk "BEGIN{l = $fm > $tm ? $fm : $tm; printf \"%.2f\", $pm / l}")
    net=$(awk "BEGIN{l = $fm > $tm ? $fm : $tm; printf \"%.2f\", ($pm - $bm) / l}")
    worst=$(awk "BEGIN{print ($ratio > $worst) ? $ratio : $worst}")
    worstnet=$(awk "BEGIN{print ($net > $worstnet) ? $net : $worstnet}")
    printf "%-6s %-6s %9s %9s %9s %8s %7s %9s\n" "$from" "$to" "$fm" "$tm" "$pm" "$t" "$ratio" "$net"
  done
done
echo "highest peak / larger picture: $worst; without the program itself: $worstnet"
