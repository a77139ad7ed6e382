#!/bin/sh
# Installs the built tree into a staging folder (DESTDIR) as `cmake --install`
# does for a user, then checks the result as a user's machine would meet it:
# the files in place, RUNPATHs that lead to lib/orvex, a valid desktop entry,
# the udev rule, and the installed Orvex and camera library finding their own
# libraries, drivers and simulator without LD_LIBRARY_PATH.
# Last, scripts/uninstall.sh removes exactly what was installed, and of the
# folders only those the installation made: the staging prefix starts with
# an empty bin/, as /usr/local often does, and keeps it.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR LIBRARY_CHECK_PROGRAM
set -eu
source=$1
build=$2
check_library=$3
prefix=/usr/local
stage=$(pwd)/stage
root=$stage$prefix
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -rf "$stage"
mkdir -p "$root/bin"
before=$(cd "$stage" && find . -mindepth 1 | sort | tr '\n' ' ')
stage_install() {
  DESTDIR=$stage ORVEX_BUILD_DIR=$build bash "$source/scripts/install.sh" --no-build "$prefix" \
    >install.log 2>&1 || {
    cat install.log
    exit 1
  }
}
stage_install
# A staged installation says where the files went, not that Orvex is installed.
grep -q "staged in $root" install.log || fail "install.sh did not say where it staged: $(cat install.log)"

# Everything in its place.
for file in bin/Orvex lib/orvex/libQvVCamera.so lib/orvex/libQwXav.so lib/orvex/libQwXomII.so \
    lib/orvex/liborvex_platform.so lib/orvex/liborvex_sim.so lib/orvex/libQvVMeasure.so \
    share/applications/orvex.desktop share/icons/hicolor/scalable/apps/orvex.svg \
    share/icons/hicolor/16x16/apps/orvex.png share/icons/hicolor/256x256/apps/orvex.png \
    lib/udev/rules.d/70-orvex-cameras.rules share/doc/orvex/Orvex7.pdf; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done

# The program finds the private folder through its RUNPATH, the libraries
# each other beside themselves; no path of the build tree is left.
runpath() {
  readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'
}
[ "$(runpath "$root/bin/Orvex")" = '$ORIGIN/../lib/orvex' ] ||
  fail "bin/Orvex has RUNPATH '$(runpath "$root/bin/Orvex")'"
for library in "$root"/lib/orvex/*.so; do
  path=$(runpath "$library")
  case "$path" in
    '' | '$ORIGIN') ;;
    *) fail "$(basename "$library") has RUNPATH '$path'" ;;
  esac
  if readelf -d "$library" | grep -q '(RPATH)'; then
    fail "$(basename "$library") has an RPATH instead of a RUNPATH"
  fi
done

# The desktop entry is valid and starts the installed program.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/orvex.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
else
  fail "desktop-file-validate is missing (scripts/deps.sh installs it)"
fi
grep -qx "Exec=$prefix/bin/Orvex %f" "$root/share/applications/orvex.desktop" ||
  fail "the desktop entry does not start $prefix/bin/Orvex"

# The udev rule as udev itself reads it, where this udev can say (its ids and
# form are checked against the camera table by camera_identity_test).
if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
  udevadm verify "$root/lib/udev/rules.d/70-orvex-cameras.rules" ||
    fail "udevadm verify rejects the camera rule"
fi

# The installed camera library loads its driver from beside itself and opens
# the simulated camera through it.
env -u LD_LIBRARY_PATH ORVEX_SIMULATE_CAMERA=xav "$check_library" "$root/lib/orvex" ||
  fail "the installed camera library does not drive the simulated camera"

# The installed Orvex starts with a simulated camera: once its start-up camera
# detection has loaded the simulator, every library of the project in the
# process must be the installed one.
env -u LD_LIBRARY_PATH "$root/bin/Orvex" --simulate-camera=xav >orvex.log 2>&1 &
pid=$!
loaded=0
tries=0
while [ $tries -lt 600 ] && kill -0 "$pid" 2>/dev/null; do
  if grep -q "$root/lib/orvex/liborvex_sim.so" "/proc/$pid/maps" 2>/dev/null; then
    loaded=1
    break
  fi
  tries=$((tries + 1))
  sleep 0.1
done
if [ $loaded = 1 ]; then
  for library in libQvVCamera.so liborvex_platform.so libQvVMeasure.so liborvex_sim.so; do
    grep -q "$root/lib/orvex/$library" "/proc/$pid/maps" || fail "Orvex did not load $library"
  done
  if grep -E 'lib(orvex|Qv|Qw)[A-Za-z_]*\.so' "/proc/$pid/maps" | grep -v "$root/lib/orvex/" |
      grep -q .; then
    fail "Orvex loaded a library of the project from outside the installation"
  fi
else
  fail "the installed Orvex did not come up with the simulated camera"
  cat orvex.log
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

# The manual is where Help looks for it from the installed program.
[ "$(cd "$root/bin" && realpath ../share/doc/orvex/Orvex7.pdf)" = "$root/share/doc/orvex/Orvex7.pdf" ] ||
  fail "the manual is not at bin/../share/doc/orvex/Orvex7.pdf"

# Uninstalling removes every file the manifest lists and the folders the
# installation made: the prefix is as it was, with its empty bin/.
[ -f "$root/lib/orvex/install-manifest.txt" ] || fail "the install manifest is missing"
stage_uninstall() {
  DESTDIR=$stage bash "$source/scripts/uninstall.sh" "$prefix" >uninstall.log 2>&1 ||
    fail "uninstall.sh failed: $(cat uninstall.log)"
}
stage_uninstall
left=$(cd "$stage" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "$before" ] || fail "after uninstalling, the staging folder holds: $left (before: $before)"

# Other programs' files stay, and so do the folders that hold them, even
# where the installation made the folder.
stage_install
echo other >"$root/bin/another-program"
echo other >"$root/share/applications/another.desktop"
stage_uninstall
left=$(cd "$stage" && find . -mindepth 1 | sort | tr '\n' ' ')
expected="./usr ./usr/local ./usr/local/bin ./usr/local/bin/another-program ./usr/local/share \
./usr/local/share/applications ./usr/local/share/applications/another.desktop "
[ "$left" = "$expected" ] || fail "after uninstalling, the staging folder holds: $left"

[ $failures -eq 0 ] || exit 1
echo "the installation in $root works"
