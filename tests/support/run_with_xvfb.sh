#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: starts Xvfb on a free display number,
# runs the command with DISPLAY set, and stops the server again. Without a runtime folder Qt
# makes one in the temporary folder and leaves it: the command gets one that goes at the end.
set -u
fifo=$(mktemp -u)
runtime=$(mktemp -d)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$fifo" "$runtime"' EXIT
if ! read -r -t 20 display <"$fifo"; then
  echo "Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}" "$@"
