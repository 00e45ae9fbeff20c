#!/usr/bin/env bash
# Cross-builds the libraries the Windows programs link, from Debian's source
# packages at the versions Debian ships to this machine (the same versions
# the Linux build uses): SDL2, libjpeg-turbo, mpg123, libepoxy and libpng,
# as static libraries. zlib comes built, from Debian's libz-mingw-w64-dev.
#
# Each is kept in the cache, outside the clone, under its source package and
# version (~/.cache/quillon/windows/libsdl2-2.26.5+dfsg-1/), so a second run
# costs nothing; a new Debian version, or a change to how this script
# fetches and builds that library or to the compilers of the toolchain
# file, builds it again (a library added leaves the others be). Prints the prefixes, ":"-separated, on
# stdout; what it does goes to stderr, each build's output to a log beside it.
#
#   tools/windows/build-libraries.sh [JOBS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cache=${QUILLON_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon/windows}
jobs=${1:-$(nproc)}
host=x86_64-w64-mingw32
# What a library is built with: the toolchain file's system and tools (not
# its search paths, which are for our own build), and this script's
# functions that fetch and build it (recipe BUILD_FUNCTION, once they are
# defined).
recipe() {
  (declare -f fetch_source cmake_build "$1"; grep -E '^set\(CMAKE_(SYSTEM_|C_COMPILER|CXX_COMPILER|RC_COMPILER|AR|RANLIB)' "$toolchain") |
    sha256sum | cut -c1-16
}

say() { echo "tools/windows: $*" >&2; }

mkdir -p "$cache"

# The source package and version of a binary package, as apt would install
# it now: "libsdl2 2.26.5+dfsg-1".
source_of() {
  apt-cache show --no-all-versions "$1" 2>/dev/null | awk '
    /^Package:/ { package = $2 }
    /^Source:/ { source = $2; if ($3 ~ /^\(/) { sv = $3; gsub(/[()]/, "", sv) } }
    /^Version:/ { version = $2 }
    END { if (!source) source = package; if (!sv) sv = version; if (source) print source, sv }'
}

# Unpacks Debian's source package into $2. Where the archive lacks one of
# its files (a partial mirror: an upstream signature, the packaging), the
# upstream tarball is unpacked and Debian's patches applied when present.
fetch_source() {
  local package=$1 dir=$2 log=$3
  local work
  work=$(mktemp -d "$cache/fetch.XXXXXX")
  (cd "$work" && apt-get source --download-only "$package") >>"$log" 2>&1 || true
  local dsc complete=1 f
  dsc=$(ls "$work"/*.dsc 2>/dev/null | head -n1 || true)
  if [ -z "$dsc" ]; then
    # Without its description, the package's upstream tarball alone will do.
    if ! ls "$work"/*.orig.tar.* >/dev/null 2>&1; then
      rm -rf "$work"
      say "apt-get source $package found nothing (see $log): is the deb-src entry there? (tools/windows/install-packages.sh adds it)"
      return 1
    fi
    complete=0
    echo "missing from the archive: the .dsc" >>"$log"
  else
    for f in $(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc"); do
      [ -f "$work/$f" ] || { complete=0; echo "missing from the archive: $f" >>"$log"; }
    done
  fi
  rm -rf "$dir"
  if [ $complete -eq 1 ]; then
    # Inside the download folder: dpkg-source leaves a copy of the upstream
    # tarball beside what it unpacks.
    dpkg-source --no-check -x "$dsc" "$work/unpacked" >>"$log" 2>&1
    mv "$work/unpacked" "$dir"
  else
    local orig
    orig=$(ls "$work"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1 || true)
    if [ -z "$orig" ]; then
      rm -rf "$work"
      say "the archive lacks $package's upstream source (see $log)"
      return 1
    fi
    mkdir -p "$dir"
    tar -xf "$orig" -C "$dir" --strip-components=1
    local debian
    debian=$(ls "$work"/*.debian.tar.* 2>/dev/null | head -n1 || true)
    if [ -n "$debian" ]; then
      tar -xf "$debian" -C "$dir"
      if [ -f "$dir/debian/patches/series" ]; then
        local p
        for p in $(grep -v '^#' "$dir/debian/patches/series"); do
          patch -d "$dir" -p1 -s <"$dir/debian/patches/$p" >>"$log" 2>&1
        done
      fi
      say "$package: the archive lacks part of the source package; built from its upstream tarball with Debian's patches"
    else
      say "$package: the archive lacks Debian's packaging; built from its upstream tarball as Debian ships it"
    fi
  fi
  rm -rf "$work"
}

cmake_build() {
  local src=$1 prefix=$2
  shift 2
  cmake -S "$src" -B "$src/build-windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  cmake --build "$src/build-windows" -j"$jobs"
  cmake --install "$src/build-windows"
}

build_libsdl2() {
  cmake_build "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_libjpeg_turbo() {
  # With its SIMD code, as Debian's: the same decoded pixels as on Linux.
  cmake_build "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
}

build_mpg123() {
  (cd "$1" && ./configure --host=$host CC=$host-gcc-posix --prefix="$2" --disable-shared --enable-static \
    --disable-components --enable-libmpg123 && make -j"$jobs" && make install)
}

build_libpng() {
  # zlib is mingw-w64's own; no tools, no tests.
  cmake_build "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF
}

build_libepoxy() {
  # meson takes the compilers of the toolchain file from a cross file.
  local cross=$1/cross-windows.txt
  cat >"$cross" <<EOF
[binaries]
c = '$host-gcc-posix'
cpp = '$host-g++-posix'
ar = '$host-gcc-ar-posix'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'false'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  meson setup "$1/build-windows" "$1" --cross-file "$cross" --prefix "$2" --libdir lib --buildtype release \
    -Ddefault_library=static -Dtests=false -Ddocs=false -Dglx=no -Degl=no -Dx11=false
  ninja -C "$1/build-windows" -j"$jobs" install
}

# The binary package whose source is built, and how.
libraries=(
  libsdl2-dev:build_libsdl2
  libjpeg62-turbo-dev:build_libjpeg_turbo
  libmpg123-dev:build_mpg123
  libepoxy-dev:build_libepoxy
  libpng-dev:build_libpng
)

prefixes=()
for entry in "${libraries[@]}"; do
  binary=${entry%%:*}
  build=${entry#*:}
  read -r src version < <(source_of "$binary") || true
  if [ -z "${src:-}" ]; then
    say "apt knows no package $binary: run apt-get update"
    exit 1
  fi
  name=$src-${version#*:}
  prefix=$cache/$name
  prefixes+=("$prefix")
  recipe=$(recipe "$build")
  if [ -f "$prefix/.recipe" ] && [ "$(cat "$prefix/.recipe")" = "$recipe" ]; then
    continue
  fi
  log=$cache/$name.log
  : >"$log"
  say "building $name for Windows (log: $log)"
  start=$SECONDS
  srcdir=$cache/src-$name
  fetch_source "$src=$version" "$srcdir" "$log"
  rm -rf "$prefix"
  if ! "$build" "$srcdir" "$prefix" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    say "building $name failed (whole log: $log)"
    exit 1
  fi
  rm -rf "$srcdir"
  echo "$recipe" >"$prefix/.recipe"
  say "built $name in $((SECONDS - start)) s"
done

(IFS=:; echo "${prefixes[*]}")
