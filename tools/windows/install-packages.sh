#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its tests need, only
# those that are missing: the mingw-w64 cross compilers with POSIX threads,
# Debian's mingw zlib, what the libraries build with (CMake, meson, ninja,
# nasm, autotools' make), what `apt-get source` needs, and Wine with an X
# server to run the programs on.
# Makes sure apt knows the source packages of the archive the machine
# installs from (a deb-src entry beside each Debian deb entry), so that the
# libraries can be built from Debian's own sources. Uses sudo when not root.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  cmake meson ninja-build pkg-config make dpkg-dev
  nasm python3
  wine64 wine xvfb xauth xdotool x11-utils imagemagick
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# The source entries: a copy of each deb822 stanza of the Debian archive
# (the machine's own mirror and suites) with "Types: deb-src".
sources_file=/etc/apt/sources.list.d/quillon-deb-src.sources
added_sources=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  stanzas=$(awk '
    BEGIN { RS = ""; FS = "\n" }
    {
      binary = 0; debian = 0; out = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) continue
        if ($i ~ /^Types:/ && $i ~ /[ \t]deb([ \t]|$)/) { binary = 1; $i = "Types: deb-src" }
        if ($i ~ /^URIs:/ && $i ~ /debian/) debian = 1
        out = out $i "\n"
      }
      if (binary && debian) printf "%s\n", out
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  # The one-line format, where the machine still uses it.
  lines=$(grep -hsE '^deb [^#]*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | sed 's/^deb /deb-src /' || true)
  if [ -z "$stanzas$lines" ]; then
    echo "tools/windows: no Debian archive among apt's sources: cannot add its source packages" >&2
    exit 1
  fi
  echo "tools/windows: adding the Debian archive's source packages to apt ($sources_file)"
  if [ -n "$stanzas" ]; then
    printf '%s\n' "$stanzas" | $sudo tee "$sources_file" >/dev/null
  fi
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | $sudo tee /etc/apt/sources.list.d/quillon-deb-src.list >/dev/null
  fi
  added_sources=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $added_sources -eq 1 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
