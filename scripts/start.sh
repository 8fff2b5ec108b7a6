#!/usr/bin/env bash
# Sets up, builds ravel.exe and starts it under Wine.
#
# With a display: the program opens in a Wine virtual-desktop window there.
# Without one: it runs under Xvfb; a screenshot of its main window is saved to the path printed,
# and the program is closed.
#
# Wine uses a private prefix inside build/windows/, never the user's own.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/setup.sh"
cmake --preset windows >/dev/null
cmake --build --preset windows --target ravel
exe="$root/build/windows/src/app/ravel.exe"

display_usable() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }

if [ -n "${DISPLAY:-}" ] && display_usable; then
  export QUILLET_WINEPREFIX="$root/build/windows/wineprefix-desktop"
  user_display="$DISPLAY"
  # shellcheck source=wine-env.sh
  source "$root/scripts/wine-env.sh"
  export DISPLAY="$user_display"
  mkdir -p "$QUILLET_WINE_SESSION"
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
  _qw_configure_prefix
  _qw_sandbox_prefix
  echo "start: ravel.exe in a Wine virtual desktop on $DISPLAY"
  exec wine explorer /desktop=quillet,1280x800 "$exe"
fi

export QUILLET_WINEPREFIX="$root/build/windows/wineprefix-screenshot"
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
quillet_wine_start
trap quillet_wine_shutdown EXIT
# Not a first start, so no greeting covers the window.
wine reg add 'HKCU\software\Tessaly\ravel' /v firstrun /d 1 /f >/dev/null 2>&1
quillet_wine_run "$exe" &
quillet_wine_wait_window "Hushmark 3" 60
sleep 2  # the start-up window closes itself after 1.5 s
shot="$root/build/windows/screenshots/main-window.png"
mkdir -p "$(dirname "$shot")"
quillet_wine_screenshot "$shot" "Hushmark 3"
echo "start: screenshot of the main window: $shot"
