#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's headless session (see wine-env.sh) and
# exits with the program's exit code.  It is the cross-compiling emulator of the windows preset:
# ctest calls it as `wine-run.sh test.exe --gtest_...`, many at once.
#
#   wine-run.sh PROGRAM [ARGS...]        run (PROGRAM: a Linux path to an .exe, or a Wine builtin)
#   wine-run.sh --start                  start the session; print its X display
#   wine-run.sh --display                the same
#   wine-run.sh --screenshot FILE.png [WINDOW-NAME]
#   wine-run.sh --wait-window NAME [SECONDS]
#   wine-run.sh --shutdown               stop the session's wineserver, Xvfb and watcher
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" || exit 1

case "${1:-}" in
  "")
    sed -n '2,11s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
    exit 2 ;;
  --start|--display)
    quillet_wine_start && echo "$DISPLAY" ;;
  --screenshot)
    shift; quillet_wine_screenshot "$@" ;;
  --wait-window)
    shift; quillet_wine_wait_window "$@" ;;
  --shutdown)
    quillet_wine_shutdown ;;
  --watch)
    _qw_watch ;;
  --)
    shift; quillet_wine_run "$@" ;;
  *)
    quillet_wine_run "$@" ;;
esac
