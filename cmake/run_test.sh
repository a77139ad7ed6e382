#!/bin/sh
# Runs one test program with a fresh home of its own: empty XDG config, data and
# runtime folders, so runs don't see each other's files or the user's.
# Usage: run_test.sh HOME_FOLDER PROGRAM [ARGS...]
set -e
home=$1
shift
rm -rf "$home"
mkdir -p "$home/config" "$home/data" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen
cd "$home"
exec "$@"
