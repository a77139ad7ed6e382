#!/usr/bin/env bash
# Configures and builds Orvex into build/ (or the folder in ORVEX_BUILD_DIR).
#
# Usage: scripts/build.sh [--program] [CMake configure options...]
# --program builds only what Orvex needs to run and to be installed: the
# program, its libraries, Flatfix and the manual (the orvex_program target);
# without it everything is built, tests and benchmarks too.
#
# run.sh, install.sh and test.sh all configure build/ as this script does
# (RelWithDebInfo with line tables only), so that each builds on what another
# built already. Options given here come after those and win.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ORVEX_BUILD_DIR:-build}
target=()
if [ "${1:-}" = --program ]; then
  target=(--target orvex_program)
  shift
fi

# Line tables are all a backtrace needs; full debug information would make
# every compile and link slower and the build folder several times larger.
standard=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# The configure step speaks only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S . -B "$build_dir" -G Ninja "${standard[@]}" "$@" >"$log" 2>&1; then
  cat "$log" >&2
  echo "build.sh: configuring $build_dir failed (above)." >&2
  exit 1
fi
# Ninja shows its progress ([steps done/steps] and what it builds) and, when
# a step fails, the compiler's messages.
if ! cmake --build "$build_dir" -j"$(nproc)" "${target[@]}"; then
  echo "build.sh: the build failed; the compiler's messages are above (look for FAILED:)." >&2
  exit 1
fi
