#!/usr/bin/env bash
# Removes what scripts/install.sh installed under PREFIX (default /usr/local):
# exactly the files of its manifest, then the folders that became empty.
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

mapfile -t files < "$manifest"
folders=()
for file in "${files[@]}"; do
  [ -n "$file" ] || continue
  case "$file" in
    /*) ;;
    *) echo "uninstall.sh: skipping a line that is not an absolute path: $file" >&2; continue ;;
  esac
  path="$destdir$file"
  if [ -e "$path" ] || [ -L "$path" ]; then
    $sudo rm -f -- "$path"
  fi
  folders+=("$(dirname "$path")")
done

# Folders left empty, deepest first, never above the prefix.
top="$destdir$prefix"
while IFS= read -r folder; do
  while [ "$folder" != "$top" ] && [ "${folder#"$top"/}" != "$folder" ]; do
    $sudo rmdir -- "$folder" 2>/dev/null || break
    folder=$(dirname "$folder")
  done
done < <(printf '%s\n' "${folders[@]}" | sort -u -r)

if [ -z "$destdir" ]; then
  applications="$prefix/share/applications"
  if [ -d "$applications" ]; then
    if ls "$applications"/*.desktop >/dev/null 2>&1; then
      # Other programs' entries stay: their cache is made again without ours.
      if command -v update-desktop-database >/dev/null; then
        $sudo update-desktop-database -q "$applications" || true
      fi
    else
      # Only the cache install.sh had made is left.
      $sudo rm -f "$applications/mimeinfo.cache"
      $sudo rmdir "$applications" "$prefix/share" 2>/dev/null || true
    fi
  fi
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/index.theme" ]; then
    $sudo gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
  fi
  if command -v udevadm >/dev/null && [ -d /run/udev ]; then
    $sudo udevadm control --reload-rules || true
  fi
fi
echo "Orvex is removed from $prefix."
