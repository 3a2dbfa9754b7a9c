# Shared by the benchmark scripts: source it after setting $work (a scratch folder) and $runs.
#
#   measure COMMAND...    runs COMMAND $runs times and prints "SECONDS PEAK_KB": the best wall
#                         time (process start to exit, millisecond resolution) and the highest
#                         peak resident memory GNU time saw. A failing run prints "nan 0".
#   require_tools PATH... exits with a message when one of the programs is missing.

measure() {
  local best="" peak=0 t m
  for _ in $(seq "$runs"); do
    local t0=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" || {
      echo "failed: $*" >&2; cat "$work/err.txt" >&2; echo "nan 0"; return; }
    t=$(awk "BEGIN{printf \"%.3f\", $EPOCHREALTIME - $t0}")
    read -r m < "$work/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    [ "$m" -gt "$peak" ] && peak=$m
  done
  echo "$best $peak"
}

require_tools() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
  done
}
