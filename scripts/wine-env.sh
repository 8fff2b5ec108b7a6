# Headless Wine for the Windows build: a private prefix, its own Xvfb display, a warm wineserver.
#
# Source this file from bash, then:
#   quillet_wine_start                 start (or join) the session; exports DISPLAY
#   quillet_wine_run PROGRAM [ARGS]    run a program in the session; returns its exit code
#   quillet_wine_screenshot FILE [WINDOW-NAME]
#                                      PNG of the whole display, or of one top-level window
#   quillet_wine_wait_window NAME [SECONDS]
#                                      wait until a top-level window with that exact caption is shown
#   quillet_wine_shutdown              stop the wineserver, Xvfb and watcher of the session
# scripts/wine-run.sh wraps these for use as a command (and as CMake's cross-compiling emulator).
#
# Environment:
#   QUILLET_WINEPREFIX   the prefix (default: <repo>/build/windows/wineprefix); created on first use
#   XDG_DATA_HOME        set to the session's own folder (its Trash is the programs' Recycle Bin)
#   QUILLET_WINE_IDLE    seconds without any run after which the session stops itself (default 120)
#   QUILLET_WINE_SCREEN  the size of the session's display when it starts (default 1280x800x24)
#
# A session belongs to one prefix and lives in "$QUILLET_WINEPREFIX.session/": the Xvfb display,
# the process ids, logs and two locks.  Any number of callers (ctest -jN) share it:
#   session.lock  exclusive while the session is checked, started or stopped;
#   active.lock   shared by every run in progress; the watcher stops an idle session only
#                 when it can take it exclusively.
# Every background process is started detached, with its output in a log file, so that nothing
# the session keeps running holds a caller's stdout or stderr open (ctest waits for those).
#
# Wine's own behaviour that shapes this (Wine 8):
# - A prefix boots in several seconds; the system processes (services.exe, explorer.exe ...) are
#   started by whichever program runs first and inherit its output.  The session starts them
#   itself, with output to a log, and keeps them alive: the wineserver is persistent (-p) and an
#   idle cmd.exe (the "anchor") stays on the desktop so that explorer does not close it between runs.
# - Without a window manager, destroying a managed top-level window waits 2 s for the window
#   manager; the prefix is set to "Managed"=N (Wine draws the window frames itself).
# - Wine's own fonts have no Chinese characters, and in an English locale it links none in; the
#   prefix links the installed CJK font (fonts-wqy-microhei) behind the usual interface fonts.
# - Wine links the user folders of the prefix (Desktop, Documents ...) to $HOME; the session
#   replaces those links by folders inside the prefix, so tests never write into $HOME.

if [ -z "${BASH_VERSION:-}" ]; then
  echo "wine-env.sh: needs bash" >&2
  return 1 2>/dev/null || exit 1
fi

QUILLET_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
: "${QUILLET_WINEPREFIX:=$QUILLET_ROOT/build/windows/wineprefix}"
case "$QUILLET_WINEPREFIX" in /*) ;; *) QUILLET_WINEPREFIX="$PWD/$QUILLET_WINEPREFIX" ;; esac
: "${QUILLET_WINE_IDLE:=120}"
: "${QUILLET_WINE_SCREEN:=1280x800x24}"
export QUILLET_WINEPREFIX QUILLET_WINE_IDLE QUILLET_WINE_SCREEN
export WINEPREFIX="$QUILLET_WINEPREFIX"
export WINEDEBUG=-all
# winemenubuilder would write menu entries and icons into $HOME; it is switched off too.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
QUILLET_WINE_SESSION="$QUILLET_WINEPREFIX.session"
# Wine's Recycle Bin is the freedesktop trash in $XDG_DATA_HOME/Trash: the session has one of its
# own, so what a program puts in the bin never reaches the user's.
export XDG_DATA_HOME="$QUILLET_WINE_SESSION/data"

# Milliseconds since the epoch.
_qw_now_ms() { date +%s%3N; }

_qw_log() { printf '%s wine-env: %s\n' "$(date +%T)" "$*" >>"$QUILLET_WINE_SESSION/session.log"; }

# True when the process id in file $1 is alive and its command name matches the regex $2.
# (Builtins only: this runs on every call.)
_qw_pid_alive() {
  local pid comm
  read -r pid 2>/dev/null <"$1" || return 1
  [ -n "$pid" ] && read -r comm 2>/dev/null <"/proc/$pid/comm" || return 1
  [[ $comm =~ $2 ]]
}

# Runs "$@" fully detached: new session, no inherited descriptors but stdin/stdout/stderr,
# which go to /dev/null and the log file $1.  Prints the process id.
_qw_detach() {
  local log="$1"; shift
  (
    # Close every descriptor above 2 (locks of the caller, ctest's pipes, ...).
    for fd in /proc/$BASHPID/fd/*; do
      fd="${fd##*/}"
      [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-"
    done
    setsid "$@" </dev/null >>"$log" 2>&1 &
    echo $!
  )
}

# True once the wineserver of the prefix accepts clients.  Debian's Wine names its server
# folder in the file "wineserver" of the prefix; upstream Wine uses /tmp/.wine-UID/server-DEV-INO.
_qw_server_ready() {
  local dir
  if [ -f "$WINEPREFIX/wineserver" ]; then
    dir="${TMPDIR:-/tmp}/$(cat "$WINEPREFIX/wineserver")"
    [ -d "$dir" ] || dir="/tmp/$(cat "$WINEPREFIX/wineserver")"
  else
    dir="/tmp/.wine-$(id -u)"
  fi
  compgen -G "$dir/server-*/socket" >/dev/null
}

_qw_session_alive() {
  [ -f "$QUILLET_WINE_SESSION/display" ] &&
    _qw_pid_alive "$QUILLET_WINE_SESSION/xvfb.pid" Xvfb &&
    _qw_pid_alive "$QUILLET_WINE_SESSION/wineserver.pid" wineserver &&
    _qw_pid_alive "$QUILLET_WINE_SESSION/anchor.pid" "^(cmd|start)\.exe"
}

# Starts Xvfb on the first free display from :90 up; writes display and xvfb.pid.
_qw_start_xvfb() {
  local n ready pid deadline
  for ((n = 90; n < 190; n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    ready="$QUILLET_WINE_SESSION/xvfb.ready"
    : >"$ready"
    # -displayfd: Xvfb writes the display number once it accepts clients.
    pid="$(_qw_detach "$QUILLET_WINE_SESSION/xvfb.log" \
      sh -c 'exec Xvfb ":$1" -screen 0 "$3" -nolisten tcp -noreset -displayfd 3 3>"$2"' sh "$n" "$ready" "$QUILLET_WINE_SCREEN")"
    deadline=$(($(_qw_now_ms) + 10000))
    while [ ! -s "$ready" ] && kill -0 "$pid" 2>/dev/null && [ "$(_qw_now_ms)" -lt "$deadline" ]; do
      sleep 0.02
    done
    if [ -s "$ready" ] && kill -0 "$pid" 2>/dev/null; then
      echo "$pid" >"$QUILLET_WINE_SESSION/xvfb.pid"
      echo ":$n" >"$QUILLET_WINE_SESSION/display"
      return 0
    fi
    # Lost a race for this display to another server (or it hung): try the next one.
    kill "$pid" 2>/dev/null
  done
  _qw_log "no free X display in :90..:189"
  return 1
}

# Replaces the prefix's links into $HOME (Desktop, Documents, ...) by plain folders.
_qw_sandbox_prefix() {
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm -f "$link" && mkdir -p "$link"
    fi
  done
}

# The settings the session adds to the prefix, as a .reg file.  Bump the version when they change.
QUILLET_WINE_SETTINGS_VERSION=1
QUILLET_CJK_FONT="WenQuanYi Micro Hei"
QUILLET_CJK_FONT_FILE="wqy-microhei.ttc"

# A REG_MULTI_SZ of one string, in .reg notation.
_qw_reg_multi_sz() {
  printf 'hex(7):%s00,00,00,00' "$(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//')"
}

_qw_settings_reg() {
  local face link
  echo 'Windows Registry Editor Version 5.00'
  echo
  # Without a window manager, Wine would wait 2 s for one whenever a managed window is destroyed.
  echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
  echo '"Managed"="N"'
  echo
  # Chinese text: the fonts Wine draws with fall back to the CJK font for the characters they
  # lack, and the usual Chinese font names stand for it.
  link="$(_qw_reg_multi_sz "$QUILLET_CJK_FONT_FILE,$QUILLET_CJK_FONT")"
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]'
  for face in "Tahoma" "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" \
              "Arial" "Times New Roman" "Courier New" "System" "Lucida Sans Unicode"; do
    echo "\"$face\"=$link"
  done
  echo
  echo '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]'
  for face in "宋体" "SimSun" "新宋体" "NSimSun" "黑体" "SimHei" "微软雅黑" "Microsoft YaHei" "Microsoft YaHei UI" \
              "楷体" "KaiTi" "仿宋" "FangSong"; do
    echo "\"$face\"=\"$QUILLET_CJK_FONT\""
  done
}

# Applies the session's settings to the prefix once (per settings version).
_qw_configure_prefix() {
  local s="$QUILLET_WINE_SESSION" stamp="$WINEPREFIX/.quillet-settings"
  [ "$(cat "$stamp" 2>/dev/null)" = "$QUILLET_WINE_SETTINGS_VERSION" ] && return 0
  { printf '\xff\xfe'; _qw_settings_reg | iconv -f UTF-8 -t UTF-16LE; } >"$s/settings.reg" || return 1
  wine regedit /S "$(printf 'Z:%s' "$s/settings.reg" | tr / '\\')" </dev/null >>"$s/wineboot.log" 2>&1 || return 1
  echo "$QUILLET_WINE_SETTINGS_VERSION" >"$stamp"
}

# Stops whatever the session started.  Caller holds session.lock.
_qw_stop_locked() {
  local pid
  if [ -d "$WINEPREFIX" ]; then
    timeout 10 wineserver -k >/dev/null 2>&1
    timeout 10 wineserver -w >/dev/null 2>&1
  fi
  # A server that did not answer, and what it leaves behind.
  _qw_kill_prefix_processes
  if _qw_pid_alive "$QUILLET_WINE_SESSION/xvfb.pid" Xvfb; then
    pid="$(cat "$QUILLET_WINE_SESSION/xvfb.pid")"
    kill "$pid" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  pid="$(cat "$QUILLET_WINE_SESSION/watcher.pid" 2>/dev/null)"
  if [ -n "$pid" ] && [ "$pid" != "$BASHPID" ] && [ "$pid" != "$$" ] &&
     grep -q -- --watch "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid" 2>/dev/null
  fi
  rm -f "$QUILLET_WINE_SESSION"/{display,xvfb.pid,xvfb.ready,wineserver.pid,anchor.pid,anchor.fifo,watcher.pid}
}

# Starts the session.  Caller holds session.lock.
_qw_start_locked() {
  local s="$QUILLET_WINE_SESSION" t0 pid fresh=0
  t0=$(_qw_now_ms)
  _qw_stop_locked
  _qw_start_xvfb || return 1
  export DISPLAY="$(cat "$s/display")"

  [ -f "$WINEPREFIX/system.reg" ] || fresh=1
  mkdir -p "$WINEPREFIX"
  _qw_detach "$s/wineserver.log" wineserver -f -p >"$s/wineserver.pid"
  # Give the server a moment to open its socket, so that the first client finds it; a client
  # that came first would start a server of its own and ours would give up (the next run then
  # starts the session again).
  for _ in $(seq 50); do _qw_server_ready && break; sleep 0.02; done
  if [ "$fresh" = 1 ]; then
    _qw_log "creating prefix $WINEPREFIX"
    wineboot -i </dev/null >>"$s/wineboot.log" 2>&1 || { _qw_log "wineboot -i failed"; return 1; }
    _qw_log "prefix created in $(($(_qw_now_ms) - t0)) ms"
  fi
  _qw_configure_prefix
  _qw_sandbox_prefix

  # The anchor: cmd.exe reading commands from a FIFO that nobody writes.  It keeps the desktop
  # (and so explorer.exe) alive between runs.
  rm -f "$s/anchor.fifo" && mkfifo "$s/anchor.fifo"
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd="${fd##*/}"; [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-"
    done
    setsid wine cmd.exe <>"$s/anchor.fifo" >>"$s/anchor.log" 2>&1 &
    echo $! >"$s/anchor.pid"
  )
  # A short program that opens a window creates the desktop, so explorer.exe starts with
  # its output going to the log.
  wine rundll32.exe user32.dll,MessageBeep </dev/null >>"$s/wineboot.log" 2>&1

  touch "$s/last-use"
  pid="$(_qw_detach "$s/watcher.log" bash "$QUILLET_ROOT/scripts/wine-run.sh" --watch)"
  echo "$pid" >"$s/watcher.pid"
  _qw_log "session on $DISPLAY started in $(($(_qw_now_ms) - t0)) ms (fresh prefix: $fresh)"
  _qw_session_alive
}

# Start or join the session; exports DISPLAY.  Holds session.lock only while it works.
quillet_wine_start() {
  mkdir -p "$QUILLET_WINE_SESSION" || return 1
  (
    exec 9>>"$QUILLET_WINE_SESSION/session.lock"
    flock 9 || exit 1
    _qw_session_alive && exit 0
    _qw_start_locked 9>&-
  ) || { echo "wine-env: could not start the Wine session; see $QUILLET_WINE_SESSION/*.log" >&2; return 1; }
  export DISPLAY="$(cat "$QUILLET_WINE_SESSION/display")"
}

quillet_wine_shutdown() {
  [ -d "$QUILLET_WINE_SESSION" ] || return 0
  (
    exec 9>>"$QUILLET_WINE_SESSION/session.lock"
    flock 9 || exit 1
    _qw_stop_locked 9>&-
  )
}

# Runs a program in the session (starting it if needed) and returns its exit code.  The program's
# stdout and stderr reach ours unchanged, except that `--gtest_list_tests` output loses the CR
# of its CRLF line ends (CMake's test discovery parses it).  Output passes through files that
# are followed while the program runs, so a process left behind by the program cannot keep
# our caller waiting.
#
# Wine's own server has been seen to crash under load, which ends every program of the session
# with it; a program that failed while the server it started under went away is run once more
# in a new session.  (Nothing run this way reads its standard input, which a second run could
# not read again.)
quillet_wine_run() {
  [ $# -ge 1 ] || { echo "usage: quillet_wine_run PROGRAM [ARGS...]" >&2; return 2; }
  local rc
  _qw_run_once "$@"
  rc=$?
  [ "$rc" = "$_qw_server_lost" ] || return "$rc"
  echo "wine-env: the Wine server went away during the run; running it again" >&2
  _qw_run_once "$@"
  rc=$?
  [ "$rc" = "$_qw_server_lost" ] && return 1
  return "$rc"
}

# The status of a run that failed while the server it started under went away.
_qw_server_lost=212

_qw_run_once() {
  local s="$QUILLET_WINE_SESSION" crlf=keep arg
  for arg in "$@"; do [ "$arg" = --gtest_list_tests ] && crlf=strip; done
  # Without its folder Wine has no trash, and the shell deletes what it is asked to recycle.
  mkdir -p "$s" "$XDG_DATA_HOME" || return 1
  (
    exec 8>>"$s/active.lock" 9>>"$s/session.lock"
    flock 9 || exit 1
    if ! _qw_session_alive; then _qw_start_locked 8>&- 9>&- || { echo "wine-env: could not start the Wine session; see $s/*.log" >&2; exit 125; }; fi
    flock -s 8 || exit 1
    exec 9>&-
    read -r DISPLAY <"$s/display" && export DISPLAY
    read -r server 2>/dev/null <"$s/wineserver.pid"

    tmp="$(mktemp -d "${TMPDIR:-/tmp}/quillet-wine-run.XXXXXX")" || exit 1
    trap 'rm -rf "$tmp"' EXIT
    : >"$tmp/out" && : >"$tmp/err" || exit 1
    # (An explicit <&0: a background command would otherwise read from /dev/null.)
    wine "$@" <&0 8>&- >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    trap 'kill $pid 2>/dev/null; wait $pid; cat "$tmp/out"; cat "$tmp/err" >&2; rm -rf "$tmp"; exit 143' TERM INT HUP
    if [ "$crlf" = keep ]; then
      tail -q -s 0.01 --pid=$pid -c +1 -f "$tmp/out" 8>&- &
      tail_out=$!
      tail -q -s 0.01 --pid=$pid -c +1 -f "$tmp/err" >&2 8>&- &
      tail_err=$!
    fi
    wait $pid
    rc=$?
    if [ "$crlf" = keep ]; then
      wait $tail_out $tail_err
    else
      sed 's/\r$//' "$tmp/out"
      cat "$tmp/err" >&2
    fi
    touch "$s/last-use"
    if [ "$rc" != 0 ] && [ -n "$server" ] && ! [[ "$(cat "/proc/$server/comm" 2>/dev/null)" =~ wineserver ]]; then
      exit $_qw_server_lost
    fi
    exit $rc
  )
}

# PNG of the session's display, or of one top-level window given by its exact caption.
quillet_wine_screenshot() {
  [ $# -ge 1 ] || { echo "usage: quillet_wine_screenshot FILE.png [WINDOW-NAME]" >&2; return 2; }
  quillet_wine_start || return 1
  local target=root
  if [ -n "${2:-}" ]; then
    target="$(xdotool search --onlyvisible --name "^$(_qw_regex_quote "$2")\$" 2>/dev/null | head -n 1)"
    [ -n "$target" ] || { echo "wine-env: no window named '$2' on $DISPLAY" >&2; return 1; }
  fi
  import -display "$DISPLAY" -window "$target" "$1"
}

# Waits until a top-level window with exactly that caption is visible on the session's display.
quillet_wine_wait_window() {
  [ $# -ge 1 ] || { echo "usage: quillet_wine_wait_window NAME [SECONDS]" >&2; return 2; }
  quillet_wine_start || return 1
  local deadline=$(($(_qw_now_ms) + ${2:-20} * 1000)) pattern
  pattern="^$(_qw_regex_quote "$1")\$"
  until xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; do
    [ "$(_qw_now_ms)" -lt "$deadline" ] || { echo "wine-env: no window named '$1' within ${2:-20} s" >&2; return 1; }
    sleep 0.1
  done
}

_qw_regex_quote() { printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g'; }

# Kills what is left of the session's Wine processes (Wine binaries whose environment names this
# prefix) when the wineserver can no longer be reached through the prefix.
_qw_kill_prefix_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid="${environ#/proc/}"; pid="${pid%/environ}"
    [ "$pid" != "$$" ] && [ "$pid" != "$BASHPID" ] || continue
    grep -qxzF "WINEPREFIX=$WINEPREFIX" "$environ" 2>/dev/null || continue
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == */wine* ]] && kill -9 "$pid" 2>/dev/null
  done
}

# The watcher: stops the session once no run has been active for QUILLET_WINE_IDLE seconds,
# or as soon as a part of it has died, or its folder has been deleted (a clean build).
# Started detached by _qw_start_locked.
_qw_watch() {
  local s="$QUILLET_WINE_SESSION" idle xvfb="" pid
  read -r xvfb 2>/dev/null <"$s/xvfb.pid"
  while sleep 2; do
    if [ ! -d "$s" ]; then
      [ -d "$WINEPREFIX" ] && timeout 10 wineserver -k >/dev/null 2>&1
      _qw_kill_prefix_processes
      [ -n "$xvfb" ] && [[ "$(cat "/proc/$xvfb/comm" 2>/dev/null)" == Xvfb ]] && kill "$xvfb"
      exit 0
    fi
    read -r pid 2>/dev/null <"$s/watcher.pid"
    [ "$pid" = "$$" ] || exit 0
    (
      exec 9>>"$s/session.lock" 8>>"$s/active.lock"
      flock -n 9 || exit 1
      if ! _qw_session_alive; then
        _qw_log "watcher: part of the session died; stopping it"
      else
        flock -n -x 8 || exit 1
        idle=$(( $(date +%s) - $(stat -c %Y "$s/last-use" 2>/dev/null || echo 0) ))
        [ "$idle" -ge "$QUILLET_WINE_IDLE" ] || exit 1
        _qw_log "watcher: idle for $idle s; stopping the session"
      fi
      _qw_stop_locked 8>&- 9>&-
      exit 0
    ) && exit 0
  done
}
