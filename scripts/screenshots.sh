#!/usr/bin/env bash
# Makes the pictures in docs/images/ (the manual's and the README's) again
# from the screenshot tests: Orvex on an X server of its own (Xvfb) with the
# simulated cameras, each window as the server drew it.
#
# Usage: scripts/screenshots.sh [BUILD_DIR]     (default: build)
#
# A picture is kept under the name of the file its test saves (the tests
# named *_screenshot_test save into their home folder in the build tree); a
# new one joins by copying that file into docs/images/ once, and from then on
# this script keeps it current. The manual's PDF takes the new pictures at the
# next build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/deps.sh
ORVEX_BUILD_DIR="$build" bash scripts/build.sh
ctest --test-dir "$build" --output-on-failure -R '_screenshot_test$'

shots=$(find "$build/tests" -path '*/home/*_screenshot_test/*.png')
missing=0
for kept in docs/images/*.png; do
  name=$(basename "$kept")
  made=$(grep "/$name\$" <<<"$shots" || true)
  if [ -z "$made" ]; then
    echo "screenshots.sh: no screenshot test saves $name any more" >&2
    missing=1
    continue
  fi
  if [ "$(wc -l <<<"$made")" -ne 1 ]; then
    echo "screenshots.sh: several screenshot tests save $name:" >&2
    echo "$made" >&2
    missing=1
    continue
  fi
  cp "$made" "$kept"
  echo "$kept  <-  $made"
done
exit "$missing"
