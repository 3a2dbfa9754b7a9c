#!/usr/bin/env bash
# Times kavelund-cli against giflib's tools, ImageMagick and Pillow on large GIF files.
#   bench/gif_bench.sh [BUILD_FOLDER]     (default: build; needs kavelund-cli built there)
# Inputs are made here: one big 8-bit picture (WIDTH x HEIGHT, 256 colours) and one long
# animation (FRAMES full frames of 480 x 360 with a moving picture and local changes).
# Each tool runs each task RUNS times; the table shows the best wall time (process start to
# exit), the peak resident memory (GNU time) and the reference's time divided by ours (above
# 1: we are faster).
#   load       decode every image of the file (ours: the load pipeline, which also builds
#              the frame list of an animation)
#   gif-gif    decode and write a GIF again (ours writes the picture as one GIF87a image)
#   bmp-gif    encode an 8-bit BMP of the same picture as GIF (giflib has no tool for it)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cli="$build/kavelund-cli"
im=/usr/bin/convert
py=/usr/bin/python3
runs="${RUNS:-3}"
width="${WIDTH:-4000}"
height="${HEIGHT:-3000}"
frames="${FRAMES:-300}"
source bench/bench_common.sh
require_tools "$cli" "$im" "$py" /usr/bin/time /usr/bin/gif2rgb /usr/bin/giftool

bench_workdir

"$py" - "$work" "$width" "$height" "$frames" <<'PY'
import sys
from PIL import Image, ImageDraw
out, w, h, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
r = Image.radial_gradient("L").resize((w, h))
g = Image.linear_gradient("L").resize((w, h))
b = Image.effect_noise((w, h), 30)
big = Image.merge("RGB", (r, g, b)).quantize(256, dither=Image.Dither.NONE)
big.save(out + "/big8.gif")
big.save(out + "/big8.bmp")
fw, fh = 480, 360
base = Image.merge("RGB", (Image.linear_gradient("L").resize((fw, fh)),
                           Image.radial_gradient("L").resize((fw, fh)),
                           Image.effect_noise((fw, fh), 20))).quantize(256, dither=Image.Dither.NONE)
pal = base.getpalette()
seq = []
for i in range(n):
    f = base.copy()
    d = ImageDraw.Draw(f)
    x = (i * 7) % (fw - 60)
    d.ellipse((x, 100 + (i * 3) % 150, x + 60, 160 + (i * 3) % 150), fill=(i * 13) % 256)
    d.rectangle((0, (i * 5) % fh, fw, (i * 5) % fh + 8), fill=(i * 31) % 256)
    seq.append(f)
seq[0].save(out + "/anim.gif", save_all=True, append_images=seq[1:], duration=40, loop=0,
            optimize=False, disposal=1)
PY

pyload='import sys
from PIL import Image, ImageSequence
for f in ImageSequence.Iterator(Image.open(sys.argv[1])): f.load()'
pysave='import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], "GIF")'

ls -l "$work"/*.gif | awk '{print $5, $9}' >&2
printf "%-6s %-8s %-11s %8s %8s %9s %9s %9s\n" input task tool seconds cpu_s peak_MB "ref/ours" "cpu ref/ours"
for input in big8 anim; do
  src="$work/$input.gif"
  for task in load gif-gif bmp-gif; do
    [ "$input" = anim ] && [ "$task" != load ] && continue
    refs=(magick pillow giflib)
    case "$task" in
      load)
        ours=(measure_wall_cpu "$cli" info "$src")
        giflib=(measure_wall_cpu /usr/bin/gif2rgb -1 -o /dev/null "$src")
        magick=(measure_wall_cpu "$im" "$src" null:)
        pillow=(measure_wall_cpu "$py" -c "$pyload" "$src") ;;
      gif-gif)
        ours=(measure_wall_cpu "$cli" convert "$src" "$work/out.gif" --format gif --depth 8)
        giflib=(measure_wall_cpu sh -c '/usr/bin/giftool < "$0" > "$1"' "$src" "$work/out2.gif")
        magick=(measure_wall_cpu "$im" "$src" "$work/out3.gif")
        pillow=(measure_wall_cpu "$py" -c "$pysave" "$src" "$work/out4.gif") ;;
      bmp-gif)
        refs=(magick pillow)
        ours=(measure_wall_cpu "$cli" convert "$work/$input.bmp" "$work/out.gif" --format gif --depth 8)
        magick=(measure_wall_cpu "$im" "$work/$input.bmp" "$work/out3.gif")
        pillow=(measure_wall_cpu "$py" -c "$pysave" "$work/$input.bmp" "$work/out4.gif") ;;
    esac
    read -r ot oc om < <("${ours[@]}")
    printf "%-6s %-8s %-11s %8s %8s %9.1f %9s %9s\n" "$input" "$task" ours "$ot" "$oc" "$(awk "BEGIN{print $om/1024}")" "-" "-"
    for ref in "${refs[@]}"; do
      declare -n cmd="$ref"
      read -r rt rc rm < <("${cmd[@]}")
      ratio=$(awk "BEGIN{ if ($ot > 0) printf \"%.2f\", $rt / $ot; else print \"inf\" }")
      cratio=$(awk "BEGIN{ if ($oc > 0) printf \"%.2f\", $rc / $oc; else print \"inf\" }")
      printf "%-6s %-8s %-11s %8s %8s %9.1f %9s %9s\n" "$input" "$task" "$ref" "$rt" "$rc" "$(awk "BEGIN{print $rm/1024}")" "$ratio" "$cratio"
    done
  done
done
