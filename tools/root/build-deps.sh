#!/usr/bin/env bash
# Builds the Windows (MinGW-w64, static, posix threads) copies of the libraries the
# project links: libyaml, abseil + RE2 and GoogleTest/GoogleMock, from Debian's sources.
# Runs inside the toolchain root; installs into /opt/mingw64.
set -euo pipefail
PREFIX=/opt/mingw64
SRC=/opt/src
TOOLCHAIN=/opt/recipe/mingw-w64.cmake
JOBS=$(nproc)
mkdir -p "$SRC" "$PREFIX"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_STANDARD=23
        -DCMAKE_CXX_STANDARD_REQUIRED=ON -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DCMAKE_CROSSCOMPILING_EMULATOR=)

# Unpack a source package without its patches, then apply its series minus the skipped ones.
unpack() {
  local pkg=$1; shift
  local dir
  (cd "$SRC" && apt-get source --download-only -qq "$pkg" >/dev/null 2>&1)
  local dscs=("$SRC"/"$pkg"_*.dsc) dsc
  dsc=${dscs[0]}
  [ -f "$dsc" ] || { echo "build-deps: no source package of $pkg in $SRC" >&2; exit 1; }
  dir="$SRC/$pkg"
  rm -rf "$dir"
  dpkg-source --skip-patches -x "$dsc" "$dir" >/dev/null 2>&1
  if [ -f "$dir/debian/patches/series" ]; then
    while read -r p _; do
      case "$p" in ''|'#'*) continue ;; esac
      local skip=0
      for s in "$@"; do [ "$p" = "$s" ] && skip=1; done
      [ $skip = 1 ] && continue
      patch -d "$dir" -p1 -s < "$dir/debian/patches/$p"
    done < "$dir/debian/patches/series"
  fi
  echo "$dir"
}

yaml=$(unpack libyaml)
cmake -S "$yaml" -B "$SRC/build-yaml" "${common[@]}" -DINSTALL_CMAKE_DIR=lib/cmake/yaml \
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5 -DBUILD_TESTING=OFF -Wno-dev >/dev/null 2>&1
cmake --build "$SRC/build-yaml" -j"$JOBS" >/dev/null
cmake --install "$SRC/build-yaml" >/dev/null

absl=$(unpack abseil configure.diff latomic.diff)
cmake -S "$absl" -B "$SRC/build-absl" "${common[@]}" -DABSL_PROPAGATE_CXX_STD=ON \
  -DABSL_BUILD_TESTING=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$SRC/build-absl" -j"$JOBS" >/dev/null
cmake --install "$SRC/build-absl" >/dev/null

re2=$(unpack re2)
cmake -S "$re2" -B "$SRC/build-re2" "${common[@]}" -DRE2_BUILD_TESTING=OFF \
  -DCMAKE_PREFIX_PATH="$PREFIX" >/dev/null
cmake --build "$SRC/build-re2" -j"$JOBS" >/dev/null
cmake --install "$SRC/build-re2" >/dev/null

cmake -S /usr/src/googletest -B "$SRC/build-gtest" "${common[@]}" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$SRC/build-gtest" -j"$JOBS" >/dev/null
cmake --install "$SRC/build-gtest" >/dev/null

rm -rf "$SRC"/build-* 
echo "windows dependencies installed in $PREFIX"
