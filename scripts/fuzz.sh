#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs them.
#
#   scripts/fuzz.sh NAME [SECONDS] [asan]   one target, e.g. scripts/fuzz.sh bmp_fuzz 60
#   scripts/fuzz.sh all MINUTES [NAME...]   every target (or those named) in turn, MINUTES each:
#                                           four fifths in the plain build for throughput (all
#                                           targets), then the rest in the sanitizer build; one
#                                           row per run goes to the results table of
#                                           fuzz/README.md
#   scripts/fuzz.sh seeds [NAME...]         writes the made seeds (fuzz/make_seeds.py) and
#                                           minimises them with -merge=1 into fuzz/corpus/NAME
#
# Two builds: build-fuzz-fast links libFuzzer only (-fsanitize=fuzzer), build-fuzz adds the
# address and undefined-behaviour sanitizers. fuzz/NAME.seeds gives each target's input cap
# ("max_len:", else 64 KB), its dictionary ("dict: D" for fuzz/D.dict) and its seeds. Each
# run starts from the seeds list's own folders (src:, with fuzz/corpus/NAME and
# fuzz/regressions/NAME) and, when it is there, the shared collection of sample files the
# list names (only files within the cap), and keeps what it finds in fuzz/corpus-out/NAME
# (not committed). A crash, leak, timeout or memory blow-up is copied
# to fuzz/regressions/NAME, where the fuzz_replay.NAME test runs it on every test run.
# FUZZ_RUNS=N ends a run after N executions (when its time is not up before).
# Runs are niced: the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
shared="$root/../shared/corpus"
python=/usr/bin/python3
[ -x "$python" ] || python=python3

all_targets() { for f in fuzz/*_fuzz.cpp; do basename "$f" .cpp; done; }

# build FOLDER SANITIZE NAME...: configures with clang once and builds the named targets.
build() {
  local dir=$1 sanitize=$2; shift 2
  local launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
      -DKAVELUND_UI=OFF -DKAVELUND_FUZZ=ON -DKAVELUND_SANITIZE="$sanitize" >/dev/null
  fi
  nice -n 19 cmake --build "$dir" --target "$@" -j"$(nproc)"
}

# option NAME KEY DEFAULT: a "KEY: value" line of fuzz/NAME.seeds.
option() {
  local value
  value=$(sed -n "s/^$2: *//p" "fuzz/$1.seeds" | tail -1)
  echo "${value:-$3}"
}

# seed_dirs NAME MAXLEN: prints the folders a run starts from; copies the shared samples that
# fit the cap into a temporary folder.
seed_dirs() {
  local name=$1 maxlen=$2
  sed -n 's/^src://p' "fuzz/$name.seeds" | while read -r d; do [ -e "fuzz/$d" ] && echo "fuzz/$d"; done
  [ -d "$shared" ] || return 0
  local tmp exts
  tmp=$(mktemp -d /tmp/kavelund-fuzz-seeds.XXXXXX)
  exts=$(sed -n 's/^ext://p' "fuzz/$name.seeds" | tr 'A-Z' 'a-z')
  while read -r line; do
    case "$line" in ""|"#"*|*:*) continue;; esac
    [ -e "$shared/$line" ] || continue
    find "$shared/$line" -type f -size -"$((maxlen + 1))"c | while read -r f; do
      ext=".${f##*.}"; ext=${ext,,}
      if [ -z "$exts" ] || [[ " $exts " == *" $ext "* ]]; then cp "$f" "$tmp/$(echo "$f" | md5sum | cut -c1-16)$ext"; fi
    done
  done < "fuzz/$name.seeds"
  echo "$tmp"
}

# run BUILD NAME SECONDS LOG: one libFuzzer run; findings go to fuzz/regressions/NAME.
run() {
  local dir=$1 name=$2 secs=$3 log=$4
  local maxlen dictname dict=() seeds artifacts
  maxlen=$(option "$name" max_len 65536)
  dictname=$(option "$name" dict "")
  [ -n "$dictname" ] && dict=(-dict="fuzz/$dictname.dict")
  mapfile -t seeds < <(seed_dirs "$name" "$maxlen")
  artifacts="fuzz/corpus-out/findings/$name"
  mkdir -p "fuzz/corpus-out/$name" "$artifacts"
  rm -f "$artifacts"/*
  local env=() runs=()
  [ -n "${FUZZ_RUNS:-}" ] && runs=(-runs="$FUZZ_RUNS")
  [ "$dir" = build-fuzz ] && env=(ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
  set +e
  /usr/bin/time -f '%U %S' -o "$log.cpu" env "${env[@]}" nice -n 19 "./$dir/fuzz/$name" -max_total_time="$secs" -max_len="$maxlen" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "${runs[@]}" \
    "fuzz/corpus-out/$name" "${seeds[@]}" >"$log" 2>&1
  set -e
  for s in "${seeds[@]}"; do case "$s" in /tmp/kavelund-fuzz-seeds.*) rm -rf "$s";; esac; done
  local found=0
  for f in "$artifacts"/*; do
    [ -f "$f" ] || continue
    found=$((found + 1))
    mkdir -p "fuzz/regressions/$name"
    cp "$f" "fuzz/regressions/$name/$(basename "$f")"
  done
  echo "$found"
}

# row DATE NAME BUILD SECONDS LOG FOUND: the results table row of one run (SECONDS when the
# log does not say how long it ran).
row() {
  local log=$5 secs execs rate cov cpu per
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 | sed 's/cov: \([0-9]*\) ft: \([0-9]*\)/\1 \/ \2/')
  if [ -z "$execs" ]; then
    execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    rate=$(( ${execs:-0} / ($4 > 0 ? $4 : 1) ))
  fi
  cpu=$(awk '/^[0-9.]+ [0-9.]+$/ { printf "%.0f", $1 + $2 }' "$log.cpu" 2>/dev/null)
  per=$(( ${execs:-0} / (${cpu:-0} > 0 ? ${cpu:-1} : 1) ))
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "${secs:-$4}" "${execs:-0}" "${rate:-0}" \
    "${cpu:-?}" "$per" "${cov:-?}" "$6"
}

case "${1:-}" in
  all)
    minutes=${2:?usage: scripts/fuzz.sh all MINUTES [NAME...]}
    shift 2
    targets=("$@")
    [ ${#targets[@]} -eq 0 ] && mapfile -t targets < <(all_targets)
    total=$((minutes * 60)); plain=$((total * 4 / 5)); asan=$((total - plain))
    mkdir -p fuzz/corpus-out/logs
    # Every target in the plain build first, then every target under the sanitizers.
    for pass in "build-fuzz-fast OFF plain $plain" "build-fuzz ON asan+ubsan $asan"; do
      read -r dir sanitize label secs <<<"$pass"
      build "$dir" "$sanitize" "${targets[@]}"
      for name in "${targets[@]}"; do
        log="fuzz/corpus-out/logs/$name-$label.log"
        echo "== $name ($label, ${secs}s)"
        found=$(run "$dir" "$name" "$secs" "$log")
        line=$(row "$(date -u +%Y-%m-%d)" "$name" "$label" "$secs" "$log" "$found")
        echo "$line"
        echo "$line" >>fuzz/README.md
      done
    done
    ;;
  seeds)
    shift
    targets=("$@")
    [ ${#targets[@]} -eq 0 ] && mapfile -t targets < <(all_targets)
    build build-fuzz-fast OFF "${targets[@]}"
    cli=""
    if [ -x build/kavelund-cli ]; then cli=build/kavelund-cli; fi
    made=$(mktemp -d /tmp/kavelund-made-seeds.XXXXXX)
    "$python" fuzz/make_seeds.py "$made" $cli
    for name in "${targets[@]}"; do
      [ -d "$made/$name" ] || continue
      maxlen=$(option "$name" max_len 65536)
      merged=$(mktemp -d /tmp/kavelund-merged.XXXXXX)
      old=()
      [ -d "fuzz/corpus/$name" ] && old=("fuzz/corpus/$name")
      nice -n 19 "./build-fuzz-fast/fuzz/$name" -merge=1 -max_len="$maxlen" "$merged" "${old[@]}" "$made/$name" \
        >"$made/$name.log" 2>&1
      rm -rf "fuzz/corpus/$name"
      mkdir -p "fuzz/corpus/$name"
      cp "$merged"/* "fuzz/corpus/$name/" 2>/dev/null || true
      rm -rf "$merged"
      echo "$name: $(ls "fuzz/corpus/$name" | wc -l) seeds, $(du -sh "fuzz/corpus/$name" | cut -f1)"
    done
    rm -rf "$made"
    ;;
  ""|-h|--help)
    sed -n '2,20p' "$0"
    ;;
  *)
    name=$1; secs=${2:-60}
    if [ "${3:-}" = asan ]; then dir=build-fuzz; san=ON; else dir=build-fuzz-fast; san=OFF; fi
    build "$dir" "$san" "$name"
    mkdir -p fuzz/corpus-out/logs
    log="fuzz/corpus-out/logs/$name-single.log"
    found=$(run "$dir" "$name" "$secs" "$log")
    tail -n 25 "$log"
    echo "findings: $found"
    ;;
esac
