#!/bin/sh
# Orvex answers --help and --version, in each of their forms, on the terminal
# without a display: X11 is asked for and no display is there, so anything
# that made a window would abort. An unknown option is refused with its name
# and status 2.
# Usage: command_line_test.sh ORVEX
set -u
program=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for option in --help -h '-?' '/?' --HELP --version -v /version; do
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$option" 2>&1)
  status=$?
  case "$option" in
    *v*) expected="Orvex 7.0" ;;
    *) expected="--simulate-camera <model>" ;;
  esac
  if [ $status -ne 0 ]; then
    fail "Orvex $option ended with status $status: $output"
  elif ! printf '%s\n' "$output" | grep -qF -- "$expected"; then
    fail "Orvex $option printed: $output"
  fi
done

output=$(QT_QPA_PLATFORM=offscreen "$program" --frobnicate 2>&1)
status=$?
[ $status -eq 2 ] || fail "Orvex --frobnicate ended with status $status"
printf '%s\n' "$output" | grep -qF "Unknown option 'frobnicate'" ||
  fail "Orvex --frobnicate printed: $output"

[ $failures -eq 0 ] || exit 1
echo "Orvex answers on the terminal"
