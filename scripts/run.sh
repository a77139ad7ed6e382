#!/usr/bin/env bash
# Installs what is needed, builds when needed, and starts Orvex with the
# arguments given (for example --simulate-camera=xav).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
ORVEX_BUILD_DIR=build bash scripts/build.sh >/dev/null
program=build/app/Orvex
if [ ! -x "$program" ]; then
  echo "Orvex is not built yet: this version has no program, only its libraries." >&2
  exit 1
fi
exec "$program" "$@"
