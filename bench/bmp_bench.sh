#!/usr/bin/env bash
# Times kavelund-cli against ImageMagick and Pillow on large BMP files, side by side.
#   bench/bmp_bench.sh [BUILD_FOLDER]     (default: build; needs kavelund-cli built there)
# Inputs are made here: a 24-bit uncompressed photo-like picture and an 8-bit RLE picture.
# Each tool runs each task RUNS times; the table shows the best wall time (process start to
# exit), the peak resident memory (GNU time) and the reference's time divided by ours (above 1:
# we are faster). peak/decoded relates our peak memory to the decoded picture at its own depth.
# Our "load" keeps an RLE file's stream compressed (it is decoded when painted); the
# "save-24bit" task makes every tool decode every pixel.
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

# Inputs: smooth gradients with detail (24-bit), and horizontal bands of 200 colours with
# short noisy stretches (8-bit, run-length friendly but not trivial).
"$py" - "$work" "$width" "$height" <<'PY'
import sys, random
from PIL import Image
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rgb = Image.radial_gradient("L").resize((w, h))
g = Image.linear_gradient("L").resize((w, h))
noise = Image.effect_noise((w, h), 40)
Image.merge("RGB", (rgb, g, noise)).save(out + "/rgb24.bmp")
random.seed(1)
pal = Image.new("P", (w, h))
rows = bytearray()
for y in range(h):
    base = (y // 15) % 200
    row = bytearray([base]) * w
    for _ in range(8):
        x = random.randrange(0, w - 40)
        for k in range(x, x + 40):
            row[k] = random.randrange(200)
    rows += row
pal.frombytes(bytes(rows))
pal.putpalette([(i * 37) % 256 for i in range(768)])
pal.save(out + "/pal8.bmp")
PY
"$im" "$work/pal8.bmp" -type Palette -compress RLE "BMP3:$work/rle8.bmp"

pyload='import sys; from PIL import Image; Image.open(sys.argv[1]).load()'
pysave='import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], "BMP")'

printf "%-10s %-22s %-10s %8s %9s %12s %12s\n" input task tool seconds peak_MB "ref/ours" "peak/decoded"
for input in rgb24 rle8; do
  src="$work/$input.bmp"
  if [ "$input" = rgb24 ]; then decoded=$((width * height * 3)); else decoded=$((width * height)); fi
  for task in load save-same save-24bit; do
    case "$task" in
      load)
        ours=(measure "$cli" info "$src")
        magick=(measure "$im" "$src" null:)
        pillow=(measure "$py" -c "$pyload" "$src") ;;
      save-same)
        if [ "$input" = rle8 ]; then
          ours=(measure "$cli" convert "$src" "$work/out.bmp" --format rle8)
          magick=(measure "$im" "$src" -compress RLE "BMP3:$work/out.bmp")
        else
          ours=(measure "$cli" convert "$src" "$work/out.bmp")
          magick=(measure "$im" "$src" "BMP3:$work/out.bmp")
        fi
        pillow=(measure "$py" -c "$pysave" "$src" "$work/out.bmp") ;;  # Pillow writes no RLE
      save-24bit)
        ours=(measure "$cli" convert "$src" "$work/out.bmp" --format bmp --depth 24)
        magick=(measure "$im" "$src" -type TrueColor "BMP3:$work/out.bmp")
        pillow=(measure "$py" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2], "BMP")' "$src" "$work/out.bmp") ;;
    esac
    read -r ot om < <("${ours[@]}")
    printf "%-10s %-22s %-10s %8s %9.1f %12s %12.2f\n" "$input" "$task" ours "$ot" \
      "$(awk "BEGIN{print $om/1024}")" "-" "$(awk "BEGIN{print $om*1024/$decoded}")"
    for ref in magick pillow; do
      declare -n cmd="$ref"
      read -r rt rm < <("${cmd[@]}")
      ratio=$(awk "BEGIN{ if ($ot > 0) printf \"%.2f\", $rt / $ot; else print \"inf\" }")
      printf "%-10s %-22s %-10s %8s %9.1f %12s %12s\n" "$input" "$task" "$ref" "$rt" \
        "$(awk "BEGIN{print $rm/1024}")" "$ratio" ""
    done
  done
done
