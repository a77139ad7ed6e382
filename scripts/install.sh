#!/usr/bin/env bash
# Builds Orvex and installs it under PREFIX (default /usr/local), as
# `cmake --install` lays it out (cmake/OrvexInstall.cmake): the programs in
# bin/, their libraries in lib/orvex/, the desktop entry and icon under share/,
# the camera rule in lib/udev/rules.d/.
#
# Usage: scripts/install.sh [--no-build] [PREFIX]
# --no-build installs the tree as it is built (in ORVEX_BUILD_DIR, default
# build/). DESTDIR, when set, stages the files below that folder (packaging,
# tests): nothing outside it is touched then.
#
# The list of installed files, and of the folders the installation made, is
# kept as PREFIX/lib/orvex/install-manifest.txt (a made folder's line ends in
# "/"); scripts/uninstall.sh [PREFIX] removes exactly those files, and those
# folders once they are empty.
set -euo pipefail
cd "$(dirname "$0")/.."
build=1
if [ "${1:-}" = --no-build ]; then
  build=0
  shift
fi
prefix=${1:-/usr/local}
case "$prefix" in
  /*) ;;
  *) echo "install.sh: the prefix must be an absolute path: $prefix" >&2; exit 2 ;;
esac
prefix=${prefix%/}
destdir=${DESTDIR:-}

build_dir=${ORVEX_BUILD_DIR:-build}
if [ $build = 1 ]; then
  bash scripts/deps.sh
  ORVEX_BUILD_DIR=$build_dir bash scripts/build.sh --program
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  target="$destdir$prefix"
  while [ ! -e "$target" ]; do target=$(dirname "$target"); done
  [ -w "$target" ] || sudo="sudo"
fi

# The folders this installation makes are those of its files that do not
# exist yet: a trial installation into a scratch folder names them all. (It
# runs as the real one will: both write their list into the build folder.)
scratch=$(mktemp -d)
trap '$sudo rm -rf "$scratch"' EXIT
$sudo env DESTDIR="$scratch" cmake --install "$build_dir" --prefix "$prefix" >/dev/null
made_folders=""
while IFS= read -r folder; do
  [ -e "$destdir$folder" ] || made_folders+="$folder/"$'\n'
done < <(cd "$scratch" && find . -mindepth 1 -type d | sed 's|^\.||' | sort)

$sudo env DESTDIR="$destdir" cmake --install "$build_dir" --prefix "$prefix"

rules="$prefix/lib/udev/rules.d/70-orvex-cameras.rules"
# CMake's manifest names the files with DESTDIR in front; ours names them as
# they are once in place.
manifest_lines=""
while IFS= read -r file || [ -n "$file" ]; do
  manifest_lines+="${file#"$destdir"}"$'\n'
done < "$build_dir/install_manifest.txt"
# udev reads its rules from /etc, /run and /usr/lib only: for another prefix
# the rule is linked into /etc so that it takes effect.
if [ -z "$destdir" ] && [ "$prefix" != /usr ] && [ -d /etc/udev/rules.d ]; then
  link=/etc/udev/rules.d/70-orvex-cameras.rules
  $sudo ln -sfn "$rules" "$link"
  manifest_lines+="$link"$'\n'
fi
manifest="$prefix/lib/orvex/install-manifest.txt"
manifest_lines+="$made_folders$manifest"
printf '%s\n' "$manifest_lines" | $sudo tee "$destdir$manifest" >/dev/null

if [ -z "$destdir" ]; then
  # Caches of the desktop; where the tools are missing nothing needs them.
  if command -v update-desktop-database >/dev/null; then
    $sudo update-desktop-database -q "$prefix/share/applications" || true
  fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/index.theme" ]; then
    $sudo gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
  fi
  if command -v udevadm >/dev/null && [ -d /run/udev ]; then
    $sudo udevadm control --reload-rules || true
    $sudo udevadm trigger --subsystem-match=usb --action=change || true
  fi
fi

if [ -n "$destdir" ]; then
  echo "Orvex is staged in $destdir$prefix, to be installed in $prefix: nothing outside" \
    "$destdir was touched."
else
  echo "Orvex is installed in $prefix (start it as $prefix/bin/Orvex or from the desktop menu)."
  echo "A camera that was plugged in before the install: unplug it and plug it in again."
fi
