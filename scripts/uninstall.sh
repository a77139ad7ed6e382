#!/usr/bin/env bash
# Removes what scripts/install.sh installed under PREFIX (default /usr/local):
# exactly the files of its manifest, then the folders the installation made
# (the manifest's lines that end in "/") once they are empty. A folder that
# was there before the installation stays, empty or not.
#
# Usage: scripts/uninstall.sh [PREFIX]    (DESTDIR as for install.sh)
set -euo pipefail
prefix=${1:-/usr/local}
prefix=${prefix%/}
destdir=${DESTDIR:-}
manifest="$destdir$prefix/lib/orvex/install-manifest.txt"
if [ ! -f "$manifest" ]; then
  echo "uninstall.sh: no Orvex installation found under $prefix ($manifest is missing)" >&2
  exit 1
fi

sudo=""
if [ "$(id -u)" -ne 0 ] && [ ! -w "$destdir$prefix" ]; then
  sudo="sudo"
fi

mapfile -t lines < "$manifest"
made_folders=()
for line in "${lines[@]}"; do
  [ -n "$line" ] || continue
  case "$line" in
    /*/) made_folders+=("$destdir${line%/}"); continue ;;
    /*) ;;
    *) echo "uninstall.sh: skipping a line that is not an absolute path: $line" >&2; continue ;;
  esac
  path="$destdir$line"
  if [ -e "$path" ] || [ -L "$path" ]; then
    $sudo rm -f -- "$path"
  fi
done

if [ -z "$destdir" ]; then
  applications="$prefix/share/applications"
  if [ -d "$applications" ]; then
    if ls "$applications"/*.desktop >/dev/null 2>&1; then
      # Other programs' entries stay: their cache is made again without ours.
      if command -v update-desktop-database >/dev/null; then
        $sudo update-desktop-database -q "$applications" || true
      fi
    else
      # The cache install.sh had made describes no entry any more.
      $sudo rm -f "$applications/mimeinfo.cache"
    fi
  fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/index.theme" ]; then
    $sudo gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
  fi
  if command -v udevadm >/dev/null && [ -d /run/udev ]; then
    $sudo udevadm control --reload-rules || true
  fi
fi

# The folders the installation made, deepest first, each only when empty.
if [ ${#made_folders[@]} -gt 0 ]; then
  while IFS= read -r folder; do
    $sudo rmdir -- "$folder" 2>/dev/null || true
  done < <(printf '%s\n' "${made_folders[@]}" | LC_ALL=C sort -u -r)
fi
echo "Orvex is removed from $destdir$prefix."
