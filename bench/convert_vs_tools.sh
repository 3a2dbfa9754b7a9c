#!/usr/bin/env bash
# Whole-process race: `kavelund-cli convert IN OUT.bmp --format BMP --depth 24` against the
# fastest common tool that decodes the same file and writes its pixels out, on one 2000 x 2000
# photo-like picture (ImageMagick's plasma fractal, seed 7) stored in each format.
#   bench/convert_vs_tools.sh [BUILD_FOLDER]   (default: build-release; a Release build of
#                                               kavelund-cli: scripts/build.sh build-release
#                                               -DCMAKE_BUILD_TYPE=Release)
# Each command runs RUNS times (default 7) under hyperfine after one warm-up run; the table
# shows the median wall times and reference / ours (above 1: we are faster), then our peak
# resident memory (GNU time, one run) against the 24-bit result (12 MB).
# Tools (Debian packages): hyperfine, imagemagick, giflib-tools, libtiff-tools, netpbm,
# python3-pil.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
cli="$PWD/$build/kavelund-cli"
[ -x "$build/kavelund-cli" ] || cli="$build/kavelund-cli"
im=/usr/bin/convert
py=/usr/bin/python3
runs="${RUNS:-7}"
size="${SIZE:-2000x2000}"
source bench/bench_common.sh
require_tools "$cli" "$im" "$py" /usr/bin/time /usr/bin/hyperfine /usr/bin/gif2rgb /usr/bin/tiffcp \
  /usr/bin/pcxtoppm /usr/bin/ppmtotga
"$py" -c 'import PIL' 2>/dev/null || { echo "missing python3-pil" >&2; exit 1; }

bench_workdir
cd "$work"

# The inputs. The seed comes before the plasma so that it seeds the fractal itself.
"$im" -seed 7 -size "$size" plasma:fractal -depth 8 -type TrueColor base.ppm
"$im" base.ppm -colors 256 gif8.gif
"$im" base.ppm -colors 256 -type Palette pcx8.pcx
"$im" base.ppm -compress None plain.tif
tiffcp -c lzw plain.tif lzw.tif
tiffcp -c lzw:2 plain.tif lzw2.tif
tiffcp -c packbits plain.tif packbits.tif
ppmtotga -rgb base.ppm > tga24.tga 2>/dev/null
"$im" base.ppm -colors 256 -compress RLE BMP3:rle8.bmp
"$im" base.ppm -type TrueColor BMP3:bmp24.bmp

pillow() { echo "$py -c \"from PIL import Image; Image.open('$1').load()\""; }

# name | input | reference's name | reference command
cases=(
  "GIF 8-bit|gif8.gif|giflib gif2rgb -o out.rgb|gif2rgb -o ref.rgb gif8.gif"
  "TIFF LZW RGB|lzw.tif|tiffcp -c none|tiffcp -c none lzw.tif ref.tif"
  "TIFF LZW + predictor|lzw2.tif|tiffcp -c none|tiffcp -c none lzw2.tif ref.tif"
  "TIFF PackBits|packbits.tif|tiffcp -c none|tiffcp -c none packbits.tif ref.tif"
  "PCX 8-bit|pcx8.pcx|netpbm pcxtoppm|pcxtoppm pcx8.pcx > ref.ppm"
  "Targa 24-bit|tga24.tga|Pillow Image.open().load()|$(pillow tga24.tga)"
  "BMP RLE 8|rle8.bmp|ImageMagick to raw RGB|$im rle8.bmp rgb:ref.rgb"
  "BMP 24-bit|bmp24.bmp|Pillow Image.open().load()|$(pillow bmp24.bmp)"
)

# median_ms JSON: the median of hyperfine's first and second command, in milliseconds.
medians_ms() {
  "$py" -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(" ".join("%.1f" % (x["median"]*1000) for x in r))' "$1"
}

mb() { awk "BEGIN{printf \"%.1f\", $1 / 1048576}"; }

echo "hyperfine, $runs runs each after 1 warm-up, median wall ms; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| input | MB | reference | ref ms | ours ms | reference / ours | our peak MB | peak / result |"
echo "|---|---|---|---|---|---|---|---|"
for c in "${cases[@]}"; do
  IFS='|' read -r name file refname refcmd <<<"$c"
  ours="$cli convert $file out.bmp --format BMP --depth 24"
  hyperfine --style none --warmup 1 --runs "$runs" --export-json h.json "$refcmd" "$ours" >/dev/null 2>"$work/err.txt" \
    || { echo "| $name | failed: $(tr '\n' ' ' < "$work/err.txt") |"; continue; }
  read -r ref us < <(medians_ms h.json)
  /usr/bin/time -f "%M" -o peak.txt $ours >/dev/null
  peak=$(( $(cat peak.txt) * 1024 ))
  result=$(stat -c %s out.bmp)
  echo "| $name | $(mb "$(stat -c %s "$file")") | $refname | $ref | $us | $(awk "BEGIN{printf \"%.2f\", $ref / $us}") | $(mb $peak) | $(awk "BEGIN{printf \"%.2f\", $peak / $result}") |"
done
