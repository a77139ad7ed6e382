#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
# With CI set, or with --sanitize, it then builds the libraries and their tests
# again with AddressSanitizer + UndefinedBehaviorSanitizer and runs the non-GUI
# tests, and with ThreadSanitizer and runs the threaded tests.
set -euo pipefail
cd "$(dirname "$0")/.."

ci=0
[ -n "${CI:-}" ] && ci=1
sanitize=$ci
for arg in "$@"; do
  [ "$arg" = "--sanitize" ] && sanitize=1
done
jobs=$(nproc)
start=$(date +%s)

bash scripts/deps.sh

# Line tables are all a failing test's backtrace needs; full debug information
# would make every compile and link slower.
lines_only=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# Every stage compiles a library's or a test's files in batches, each batch as
# one unit, so that the headers are read once per batch: a cold build takes a
# good part less time. Names private to a file (anonymous namespaces, static
# functions) must therefore differ between the files of one library.
unity=(-DCMAKE_UNITY_BUILD=ON)

echo "== build"
# The configuration run.sh and install.sh use too (build.sh's own). CI only
# needs to know that the benchmarks still build; elsewhere they are built to
# be run.
bench_optimised=ON
[ "$ci" = 1 ] && bench_optimised=OFF
ORVEX_BUILD_DIR=build bash scripts/build.sh -DORVEX_BENCH_OPTIMISED=$bench_optimised "${unity[@]}"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "$sanitize" = 1 ]; then
  # clang compiles instrumented code in about half the time GCC takes; the
  # plain build above stays GCC's. deps.sh installs clang.
  sanitizer_build=(-DCMAKE_BUILD_TYPE=Debug "${lines_only[@]}" "${unity[@]}"
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

  echo "== address and undefined-behaviour sanitizers"
  ORVEX_BUILD_DIR=build-asan bash scripts/build.sh "${sanitizer_build[@]}" \
    -DORVEX_SANITIZE="address;undefined" -DORVEX_WITH_GUI=OFF -DORVEX_WITH_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE gui

  echo "== address sanitizer: a small window of the framework"
  # The stage above builds without Qt; this one builds only the window test.
  cmake -S . -B build-asan-gui -G Ninja "${sanitizer_build[@]}" \
    -DORVEX_SANITIZE="address;undefined" -DORVEX_WITH_GUI=ON -DORVEX_WITH_BENCH=OFF >/dev/null
  cmake --build build-asan-gui -j"$jobs" --target ui_window_lifecycle_test
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan-gui --output-on-failure -R '^ui_window_lifecycle_test$'

  echo "== thread sanitizer"
  # Only the threaded tests run here, so only they (and what they link) are built.
  cmake -S . -B build-tsan -G Ninja "${sanitizer_build[@]}" \
    -DORVEX_SANITIZE=thread -DORVEX_WITH_GUI=OFF -DORVEX_WITH_BENCH=OFF >/dev/null
  threaded=$(ctest --test-dir build-tsan -N -L threaded | sed -n 's/^ *Test *#[0-9]*: *//p')
  [ -z "$threaded" ] || cmake --build build-tsan -j"$jobs" --target $threaded
  TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threaded --no-tests=ignore
fi

echo "== all stages passed in $(( $(date +%s) - start )) s"
