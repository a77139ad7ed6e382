#!/usr/bin/env bash
# Installs what is needed, builds the program when needed (not the tests:
# scripts/test.sh builds those), and starts Orvex with the arguments given
# (for example --simulate-camera=xav).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ ! -x build/program/Orvex ]; then
  echo "Building Orvex into build/ (a first build runs about 15 minutes on two cores" \
    "and needs about 1.4 GB of disk; later builds only what changed)."
fi
ORVEX_BUILD_DIR=build bash scripts/build.sh --program
exec build/program/Orvex "$@"
