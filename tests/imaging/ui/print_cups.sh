#!/usr/bin/env bash
# Prints through a real CUPS queue with the cups-pdf backend: starts the CUPS server when
# none is running, adds a queue for the test, runs the queue tests of kvui_tests against it,
# then removes the queue and stops the server it started.
#   print_cups.sh KVUI_TESTS_BINARY
# Exits 77 (skipped) when it cannot: not root, or CUPS or cups-pdf not installed.
set -u
tests_bin=$1
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if [ "$(id -u)" -ne 0 ]; then echo "skipped: starting the CUPS server and adding a queue need root"; exit 77; fi
for tool in cupsd lpadmin lpstat pdftoppm; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$ppd" ] && [ -e /usr/lib/cups/backend/cups-pdf ] || { echo "skipped: cups-pdf is not installed"; exit 77; }

server_pid=""
queue="kavelund-test-$$"
cleanup() {
  lpadmin -x "$queue" 2>/dev/null
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
}
trap cleanup EXIT

if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  cupsd -f &
  server_pid=$!
  for _ in $(seq 50); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    sleep 0.2
  done
  lpstat -r 2>/dev/null | grep -q 'is running' || { echo "the CUPS server did not start"; exit 1; }
fi

lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" 2>/dev/null || { echo "lpadmin could not add $queue"; exit 1; }

# Where cups-pdf writes the files of this user's jobs ("Out" of its settings, with ${HOME}
# and ${USER} as the backend expands them: from the user's account, not the environment).
user=$(id -un)
home=$(getent passwd "$user" | cut -d: -f6)
out=$(sed -n 's/^Out[[:space:]]*//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -1)
out=${out:-'${HOME}/PDF'}
out=${out//'${HOME}'/$home}
out=${out//'${USER}'/$user}
mkdir -p "$out"

log=$(KV_PRINT_QUEUE="$queue" KV_PRINT_OUTDIR="$out" QT_QPA_PLATFORM=offscreen \
  "$tests_bin" --gtest_filter='PrintThroughCups.*' 2>&1)
rc=$?
echo "$log"
# Every queue test must have run: a skip here means the queue was not usable.
if [ $rc -eq 0 ] && { echo "$log" | grep -q 'SKIPPED' || ! echo "$log" | grep -q 'PASSED'; }; then rc=1; fi
left=$(lpstat -o "$queue" 2>/dev/null)
if [ -n "$left" ]; then echo "jobs left in the queue: $left"; rc=1; fi
exit $rc
