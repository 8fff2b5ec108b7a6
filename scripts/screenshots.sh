#!/usr/bin/env bash
# Pictures of the program for the documentation, made from the current Windows build under Wine:
# each page, the feedback window and the lock window at 96, 144 and 192 DPI, as
# docs/screenshots/<dpi>/<name>.png.
#
#   scripts/screenshots.sh [--build-dir DIR] [DPI...]     (default: build/windows; 96 144 192)
#
# Each scaling gets a Wine prefix of its own (in a temporary folder, removed afterwards) whose
# display is set to that DPI before the program starts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/windows"
if [ "${1:-}" = --build-dir ]; then build=$(cd "$2" && pwd); shift 2; fi
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 144 192)

shooter="$build/tests/e2e/ravel_screenshots.exe"
[ -x "$shooter" ] || { echo "screenshots.sh: build the target ravel_screenshots first ($shooter)" >&2; exit 1; }
command -v convert >/dev/null || { echo "screenshots.sh: needs ImageMagick's convert" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  for prefix in "$work"/prefix-*; do
    [ -d "$prefix" ] && (export QUILLET_WINEPREFIX="$prefix"; source "$root/scripts/wine-env.sh" && quillet_wine_shutdown) || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

for dpi in "${dpis[@]}"; do
  case "$dpi" in *[!0-9]*|"") echo "screenshots.sh: not a DPI: $dpi" >&2; exit 2 ;; esac
  prefix="$work/prefix-$dpi" shots="$work/shots-$dpi"
  mkdir -p "$shots"
  (
    export QUILLET_WINEPREFIX="$prefix"
    # Room for the window at any scaling: about 950 by 520 pixels at 96 DPI.
    export QUILLET_WINE_SCREEN="$(( 1100 * dpi / 96 ))x$(( 700 * dpi / 96 ))x24"
    source "$root/scripts/wine-env.sh"
    quillet_wine_start >/dev/null
    quillet_wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    # The display's DPI is read when the session starts.
    quillet_wine_shutdown
    quillet_wine_start >/dev/null
    QUILLET_SCREENSHOT_DIR="$(printf 'Z:%s' "$shots" | tr / '\\')" quillet_wine_run "$shooter" >"$work/log-$dpi" 2>&1 ||
      { cat "$work/log-$dpi" >&2; exit 1; }
    quillet_wine_shutdown
  )
  out="$root/docs/screenshots/$dpi"
  mkdir -p "$out"
  for bmp in "$shots"/*.bmp; do
    name=$(basename "$bmp" .bmp)
    # Fixed metadata, so that the same pictures give the same files.
    convert "$bmp" -strip -define png:exclude-chunks=date,time "$out/$name.png"
  done
  echo "docs/screenshots/$dpi: $(ls "$out" | tr '\n' ' ')"
done
