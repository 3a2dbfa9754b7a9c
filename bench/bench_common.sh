# Shared by the benchmark scripts: source it after setting $runs; bench_workdir makes $work.
#
#   bench_workdir         makes a scratch folder in $work, removed when the script exits.
#   require_tools PATH... exits with a message when one of the programs is missing.
#
# Each measuring function runs COMMAND $runs times (its output thrown away, its errors kept in
# $work/err.txt) and prints the best (lowest) figure of each kind over the runs:
#   measure COMMAND...           "SECONDS PEAK_KB": wall time (process start to exit, shell
#                                clock, millisecond resolution) and the highest peak resident
#                                memory GNU time saw. A failing run prints "nan 0".
#   measure_cpu COMMAND...       "CPU_SECONDS WALL_SECONDS": processor time (user + system from
#                                GNU time, 10 ms steps) and wall time as GNU time reports it
#                                (10 ms steps). A failing run prints "nan nan".
#   measure_wall_cpu COMMAND...  "SECONDS CPU_SECONDS PEAK_KB": wall time as in measure,
#                                processor time as in measure_cpu (two decimals) and peak
#                                memory. A failing run prints "nan nan 0".
#   measure_processor COMMAND... "SECONDS": processor time, from the task-clock of `perf stat`
#                                when perf is installed (it counts finer than GNU time), else
#                                user + system from GNU time; with WALL=1 in the environment
#                                the wall time as in measure instead. Three decimals. A failing
#                                run prints "-" and nothing on stderr (a tool that cannot read
#                                a file is a result, not an error).
# The first three report a failure on stderr with the command and its error output.

bench_workdir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

require_tools() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
  done
}

# bench_runs TIMER COMMAND...: the loop behind the measuring functions. TIMER is "time" (GNU
# time) or the path of perf. Runs COMMAND $runs times and leaves the best figures in
#   bench_wall     wall seconds by the shell clock, around the whole timed run (3 decimals)
#   bench_elapsed  GNU time's elapsed seconds (2 decimals; empty under perf)
#   bench_cpu      processor seconds: user + system from GNU time, or perf's task-clock
#                  (3 decimals)
#   bench_peak     highest peak resident KB from GNU time (0 under perf)
# Returns 1 at the first failing run, leaving its errors in $work/err.txt.
bench_runs() {
  local timer=$1 t0 t e c m u s
  shift
  bench_wall="" bench_elapsed="" bench_cpu="" bench_peak=0
  for _ in $(seq "$runs"); do
    t0=$EPOCHREALTIME
    if [ "$timer" = time ]; then
      /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" || return 1
    else
      "$timer" stat -x, -e task-clock -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" || return 1
    fi
    t=$(awk "BEGIN{printf \"%.3f\", $EPOCHREALTIME - $t0}")
    if [ "$timer" = time ]; then
      read -r e u s m < "$work/time.txt"
      c=$(awk "BEGIN{print $u + $s}")
      if [ -z "$bench_elapsed" ] || awk "BEGIN{exit !($e < $bench_elapsed)}"; then bench_elapsed=$e; fi
      [ "$m" -gt "$bench_peak" ] && bench_peak=$m
    else
      c=$(awk -F, '/task-clock/ {printf "%.3f", $1 / 1000}' "$work/time.txt")
    fi
    if [ -z "$bench_wall" ] || awk "BEGIN{exit !($t < $bench_wall)}"; then bench_wall=$t; fi
    if [ -z "$bench_cpu" ] || awk "BEGIN{exit !($c < $bench_cpu)}"; then bench_cpu=$c; fi
  done
}

bench_failed() {
  echo "failed: $*" >&2
  cat "$work/err.txt" >&2
}

measure() {
  bench_runs time "$@" || { bench_failed "$@"; echo "nan 0"; return; }
  echo "$bench_wall $bench_peak"
}

measure_cpu() {
  bench_runs time "$@" || { bench_failed "$@"; echo "nan nan"; return; }
  echo "$bench_cpu $bench_elapsed"
}

measure_wall_cpu() {
  bench_runs time "$@" || { bench_failed "$@"; echo "nan nan 0"; return; }
  echo "$bench_wall $(awk "BEGIN{printf \"%.2f\", $bench_cpu}") $bench_peak"
}

measure_processor() {
  local perf
  perf=$(command -v perf || true)
  bench_runs "${perf:-time}" "$@" || { echo "-"; return; }
  if [ "${WALL:-0}" = 1 ]; then echo "$bench_wall"; else awk "BEGIN{printf \"%.3f\\n\", $bench_cpu}"; fi
}
