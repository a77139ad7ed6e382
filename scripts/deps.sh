#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvex need.
# Idempotent: does nothing when every package is already installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # program and libraries
  qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  libusb-1.0-0-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libtiff-dev libopenjp2-7-dev libgif-dev libuemf-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libxcb1-dev
  # the manual's PDF is set in these fonts during the build
  fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libturbojpeg0-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool
  imagemagick libtiff-tools libopenjp2-tools libvips-tools poppler-utils
  desktop-file-utils
  libfftw3-dev
  umockdev libumockdev-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
