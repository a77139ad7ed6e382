#!/bin/sh
# Runs a program under an X server of its own (Xvfb), for the few tests that
# need a real display. The server picks a free display number itself
# (-displayfd), so parallel tests and leftovers of earlier runs don't collide.
# Usage: run_xvfb.sh PROGRAM [ARGS...]
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display" 2>"$folder/log" &
server=$!
tries=0
until [ -s "$folder/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$folder/log" >&2
    kill "$server" 2>/dev/null
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$folder/display")
export DISPLAY
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
