#!/usr/bin/env bash
# The Windows build, from this checkout, on Debian: installs what is missing
# (tools/windows/install-packages.sh), cross-builds the libraries from
# Debian's sources once (tools/windows/build-libraries.sh, cached), builds
# the programs with mingw-w64 into BUILD_DIR and packs them with the
# production's data/ (made by `make data`) into BUILD_DIR/quillon-win64.zip.
#
#   tools/windows/build.sh BUILD_DIR [JOBS]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: tools/windows/build.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$root/tools/windows/install-packages.sh"
prefixes=$("$root/tools/windows/build-libraries.sh" "$jobs")

werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DQUILLON_WINDOWS_PREFIXES="$prefixes" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=$werror >/dev/null
cmake --build "$out" -j"$jobs"
"$root/tools/windows/pack.sh" "$out"
