#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  # native build and tests
  cmake ninja-build g++ pkg-config libgcrypt20-dev zlib1g-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  # other zip tools that the zip tests check against
  zip unzip python3
  # the second implementation of the strong format that its tests check against (scripts/strong_format.py)
  python3-cryptography python3-argon2
  # the character maps localedef needs for the GBK and Chinese locales of the terminal tests
  locales
  # references the benchmarks time against (md5sum is in coreutils)
  openssl pigz
  # fuzz targets (libFuzzer and the sanitizer runtimes are in libclang-rt)
  clang libclang-rt-14-dev
  # Windows build
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libgcrypt-mingw-w64-dev libz-mingw-w64-dev
  # running and testing the program under Wine
  wine wine64 xvfb x11-utils fonts-wine fonts-wqy-microhei imagemagick xdotool
  # the manual page of quillet, made from its scdoc source
  scdoc
  # the release: installer, code signing (and zip, above)
  nsis osslsigncode
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; then
  "${sudo_cmd[@]}" apt-get update -q >/dev/null
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
