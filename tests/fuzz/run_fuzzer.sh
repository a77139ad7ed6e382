#!/bin/sh
# Runs one fuzzer for a few seconds over its seeds; a crash, leak, time-out
# or single allocation above the malloc limit fails the test and leaves the
# input in the work folder. The fuzz target holds the kit to 64 MB a picture:
# 80 MB leaves room for the picture's alpha plane and nothing more.
# usage: run_fuzzer.sh FUZZER SEED_DIR WORK_DIR SECONDS
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work/corpus"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=80 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/" \
  "$work/corpus" "$seeds"
