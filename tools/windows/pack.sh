#!/usr/bin/env bash
# Packs the Windows programs of BUILD_DIR, stripped of their debugging
# information, with the production's data/ and a README.txt for Windows users
# (CR LF line ends), into BUILD_DIR/quillon-win64.zip, one folder "Quillon"
# inside. The programs are linked statically: no DLL goes with them.
#
#   tools/windows/pack.sh BUILD_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(cd "${1:?usage: tools/windows/pack.sh BUILD_DIR}" && pwd)
programs=(quillon.exe quillon-studio.exe quillon-capture.exe quillon-assets.exe)

[ -f "$root/data/qv3.mp3" ] || { echo "tools/windows: no production in $root/data (make data makes it)" >&2; exit 1; }

stage=$out/package
rm -rf "$stage" "$out/quillon-win64.zip"
mkdir -p "$stage/Quillon"
for p in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$stage/Quillon/$p" "$out/$p"
done
# The production as `make data` made it, without the generator's stamp.
cp -rL "$root/data" "$stage/Quillon/data"
find "$stage/Quillon/data" -name '.*' -exec rm -rf {} +
sed 's/$/\r/' "$root/tools/windows/README.txt" >"$stage/Quillon/README.txt"
(cd "$stage" && cmake -E tar cf "$out/quillon-win64.zip" --format=zip Quillon)
rm -rf "$stage"
echo "$out/quillon-win64.zip"
