#!/usr/bin/env bash
# Runs every comparison in bench/ once, each figure the fastest of N
# repetitions, and prints the ratio table: our time over the named peer's
# measured in the same run (or over the goal's time), beside the goal. The
# machine's load is printed before and after, since a busy machine makes
# every figure worse and the ratios noisier.
#
#   scripts/build.sh                      # builds the benchmarks
#   bench/run_all.sh [build folder] [N]   # build and 5 by default
#
# Each comparison's own output goes to a log folder (printed at the end);
# a benchmark that was not built (its library missing) is named and skipped.
# The exit status is 1 when a goal was missed or a comparison failed.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
repetitions=${2:-5}
logs=$(mktemp -d "${TMPDIR:-/tmp}/orvex-bench-XXXXXX")
failed=0

echo "load before: $(uptime)"

# compare NAME BINARY COMMAND...: runs COMMAND when BINARY was built.
compare() {
  local name=$1 binary=$2
  shift 2
  if [ ! -x "$binary" ]; then
    echo "== $name: skipped, $binary was not built"
    return
  fi
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$name.txt"
  local status=${PIPESTATUS[0]}
  if [ "$status" != 0 ]; then
    echo "($name ended with status $status)"
    failed=1
  fi
}

b=$build/bench
compare image_pipeline "$b/image_pipeline_bench" \
  python3 bench/image_pipeline_ratios.py "$b/image_pipeline_bench" "$repetitions"
compare video_device "$b/video_device_convert_bench" \
  python3 bench/video_device_ratios.py "$b/video_device_convert_bench" "$repetitions"
compare camera_preview "$b/camera_preview_bench" \
  python3 bench/camera_preview_ratios.py "$b/camera_preview_bench" "$repetitions"
compare avi_record "$b/avi_record_bench" \
  python3 bench/avi_record_ratios.py "$b/avi_record_bench" "$repetitions"
compare imagekit_ops "$b/imagekit_ops_bench" \
  python3 bench/imagekit_ops_compare.py "$b/imagekit_ops_bench" "$repetitions"
compare imaging_algorithms "$b/imaging_algorithms_bench" \
  python3 bench/imaging_algorithms_compare.py "$b/imaging_algorithms_bench" "$repetitions"
compare transform "$b/transform_bench" \
  python3 bench/transform_compare.py "$b/transform_bench" "$repetitions"
compare document "$b/document_bench" \
  python3 bench/document_compare.py "$b/document_bench" "$repetitions"
compare thumbnail "$b/thumbnail_bench" \
  python3 bench/thumbnail_compare.py "$b/thumbnail_bench" "$repetitions"
compare histogram "$b/histogram_bench" \
  "$b/histogram_bench" --benchmark_repetitions="$repetitions"
compare tiff_pages "$b/tiff_pages_bench" \
  "$b/tiff_pages_bench" --benchmark_repetitions="$repetitions"
compare magnifier "$b/magnifier_bench" \
  "$b/magnifier_bench" --benchmark_repetitions="$repetitions"
compare preview_dialogs "$b/preview_dialogs_bench" \
  "$b/preview_dialogs_bench" "$repetitions"

echo "load after: $(uptime)"
echo
echo "ratio table (fastest of $repetitions; our time / the peer's; logs in $logs)"
python3 bench/peers.py "$logs"/*.txt || failed=1
exit "$failed"
