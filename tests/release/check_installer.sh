#!/usr/bin/env bash
# The release, made by scripts/release.sh from a prepared Windows build and signed with a throwaway
# certificate, checked under Wine: the signatures and checksums; a silent install (files,
# shortcuts, file types, right-click entry, uninstall entry); the installed program opens its main
# window, and neither the installer nor the uninstaller runs beside it; a silent uninstall leaves
# nothing of the program but the user's settings and log; an install over an installed copy keeps
# the settings and the log; the uninstaller started by hand asks about the settings and the log
# before it removes anything, and Enter keeps them.
#   check_installer.sh BUILD_DIR
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

version="$(sed -n 's/^project(Quillet VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
setup="Quillet-$version-setup.exe"
portable="Quillet-$version-portable.zip"

# --- The release, signed ---------------------------------------------------------------------
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$scratch/key.pem" -out "$scratch/cert.pem" -days 2 \
  -subj "/CN=Quillet test signing" -addext "extendedKeyUsage=codeSigning" 2>/dev/null &&
  openssl pkcs12 -export -inkey "$scratch/key.pem" -in "$scratch/cert.pem" -out "$scratch/sign.pfx" \
    -passout pass:throwaway || { echo "FAIL: no test certificate"; exit 1; }
QUILLET_SIGN_PFX="$scratch/sign.pfx" QUILLET_SIGN_PASSWORD=throwaway \
  "$root/scripts/release.sh" --build-dir "$build" --work "$scratch/work" --out "$scratch/dist" ||
  { echo "FAIL: release.sh"; exit 1; }
dist="$scratch/dist"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the artifacts"
[ "$(awk '{print $2}' "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = "$portable $setup " ] ||
  fail "SHA256SUMS lists: $(awk '{print $2}' "$dist/SHA256SUMS" | tr '\n' ' ')"

signed() {
  osslsigncode verify -CAfile "$scratch/cert.pem" -in "$1" >"$scratch/verify.log" 2>&1 ||
    fail "$(basename "$1") is not signed: $(grep -m1 -i -E 'fail|error' "$scratch/verify.log")"
}
signed "$dist/$setup"
mkdir -p "$scratch/portable"
unzip -q "$dist/$portable" -d "$scratch/portable" || fail "the portable zip does not unpack"
listing="$(cd "$scratch/portable" && find . -type f | LC_ALL=C sort | tr '\n' ' ')"
guide=guide.html
expected="./Quillet-$version/$guide ./Quillet-$version/licenses/gcc-runtime.txt ./Quillet-$version/licenses/libgcrypt.txt ./Quillet-$version/licenses/libgpg-error.txt ./Quillet-$version/licenses/mingw-w64.txt ./Quillet-$version/licenses/zlib.txt ./Quillet-$version/quillet.exe ./Quillet-$version/ravel.exe "
[ "$listing" = "$expected" ] || fail "the portable zip holds: $listing"
for exe in ravel quillet; do signed "$scratch/portable/Quillet-$version/$exe.exe"; done
# The guide opens on its own: its pictures are inside it, and every link inside it leads somewhere.
page="$scratch/portable/Quillet-$version/$guide"
grep -qF '<h1 id=' "$page" || fail "$guide has no title"
[ "$(grep -o '<img [^>]*src="data:image/png;base64,' "$page" | wc -l)" -ge 8 ] || fail "$guide lacks the screenshots"
grep -o '<img [^>]*src="[^"]*"' "$page" | grep -v 'src="data:' | grep -q . && fail "$guide refers to pictures outside it"
for anchor in $(grep -o 'href="#[^"]*"' "$page" | sed 's/^href="#//; s/"$//' | sort -u); do
  grep -qF " id=\"$anchor\"" "$page" || fail "$guide links to #$anchor, which it lacks"
done

# --- Wine ------------------------------------------------------------------------------------
source "$root/scripts/wine-env.sh" || exit 1
quillet_wine_start || exit 1
win() { quillet_wine_run "$@" 2>/dev/null | tr -d '\r'; }
unix_path() { win winepath -u "$1"; }
# The data of a registry value, or nothing when it does not exist.
reg_value() {
  win reg query "$1" /v "$2" | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}
reg_default() { win reg query "$1" /ve | awk '$1 == "(Default)" || $1 == "(默认)" { $1 = ""; $2 = ""; sub(/^  */, ""); print }'; }
reg_exists() { quillet_wine_run reg query "$1" >/dev/null 2>&1; }

instdir_win="$(win cmd /c echo %LOCALAPPDATA%)\\Programs\\Quillet"
instdir="$(unix_path "$instdir_win")"
menu="$(unix_path "$(win cmd /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs")/Quillet.lnk"
desktop="$(unix_path "$(win cmd /c echo %USERPROFILE%)\\Desktop")/Quillet工具箱.lnk"
[ -n "$instdir" ] && [ "$instdir" != / ] || { echo "FAIL: no program folder in the prefix"; exit 1; }
settings='HKCU\Software\Tessaly\ravel'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet'
file_type='HKCU\Software\Classes\Quillet.EncryptedFile'
verbs=('HKCU\Software\Classes\*\shell\Quillet.EncryptDecrypt' 'HKCU\Software\Classes\Directory\shell\Quillet.EncryptDecrypt')

# A clean start: no copy of the program and no settings from an earlier run.
rm -rf "$instdir" "$menu" "$desktop"
quillet_wine_run reg delete "$settings" /f >/dev/null 2>&1
quillet_wine_run reg delete "$uninstall_key" /f >/dev/null 2>&1

install() { quillet_wine_run "$dist/$setup" /S || fail "the silent install ended with $?"; }

# The uninstaller's launcher hands over to the uninstaller, which hands over to a copy of itself,
# and returns at once: wait for the copy to delete the launcher.
# It refuses (exit 2) while a copy of the program holds the program's single-instance mark, and a
# copy just closed may still be ending on a loaded machine, so a refusal is tried again for a while.
uninstall() {
  local code=0
  for _ in $(seq 10); do
    code=0
    quillet_wine_run "$instdir/uninstall/uninstall.exe" /S || code=$?
    [ "$code" = 2 ] || break
    sleep 1
  done
  [ "$code" = 0 ] || fail "the silent uninstall ended with $code"
  for _ in $(seq 120); do
    [ -e "$instdir/uninstall/uninstall.exe" ] || { sleep 0.5; return; }
    sleep 0.5
  done
  fail "the silent uninstall did not finish within a minute"
}

install
for file in ravel.exe quillet.exe "$guide" uninstall/uninstall.exe uninstall/remove.exe licenses/libgcrypt.txt \
            licenses/libgpg-error.txt licenses/zlib.txt; do
  [ -f "$instdir/$file" ] || fail "not installed: $file"
done
cmp -s "$instdir/ravel.exe" "$scratch/portable/Quillet-$version/ravel.exe" || fail "the installed ravel.exe is not the released one"
signed "$instdir/uninstall/uninstall.exe"
signed "$instdir/uninstall/remove.exe"
# A shell link holds its target as a path in the ANSI code page.
target="$instdir_win\\ravel.exe"
for link in "$menu" "$desktop"; do
  if [ ! -f "$link" ]; then
    fail "no shortcut $(basename "$link")"
  else
    grep -aqF "$target" "$link" || fail "$(basename "$link") does not point to $target"
  fi
done

[ "$(reg_value "$uninstall_key" DisplayName)" = Quillet ] || fail "uninstall entry: DisplayName"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "uninstall entry: DisplayVersion"
[ -n "$(reg_value "$uninstall_key" Publisher)" ] || fail "uninstall entry: no Publisher"
[ "$(reg_value "$uninstall_key" DisplayIcon)" = "$target,0" ] || fail "uninstall entry: DisplayIcon"
[ "$(reg_value "$uninstall_key" UninstallString)" = "\"$instdir_win\\uninstall\\uninstall.exe\"" ] ||
  fail "uninstall entry: UninstallString $(reg_value "$uninstall_key" UninstallString)"
[ "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$instdir_win\\uninstall\\uninstall.exe\" /S" ] ||
  fail "uninstall entry: QuietUninstallString"
size="$(reg_value "$uninstall_key" EstimatedSize)"
[[ "$size" =~ ^0x[0-9a-f]+$ ]] && [ $((size)) -gt 1000 ] || fail "uninstall entry: EstimatedSize '$size'"

for extension in .nef .nez; do
  [ "$(reg_default "HKCU\\Software\\Classes\\$extension")" = Quillet.EncryptedFile ] || fail "$extension is not associated"
done
[ "$(reg_default "$file_type\\shell\\open\\command")" = "\"$target\" \"%1\"" ] || fail "the file type's command"
for verb in "${verbs[@]}"; do
  [ "$(reg_default "$verb\\command")" = "\"$target\" \"%1\"" ] || fail "the right-click entry $verb"
done

# The installed program opens its main window (without the first-run steps), and closes.
quillet_wine_run reg add "$settings" /v firstrun /d 1 /f >/dev/null
quillet_wine_run "$instdir/ravel.exe" >/dev/null 2>&1 &
program=$!
quillet_wine_wait_window "Hushmark 3" 60 || fail "the installed program shows no main window"
# While it runs, neither the installer nor the uninstaller touches its files, and a silent run says
# so by its exit code: the launcher's, and the uninstaller's own when it runs in place.
quillet_wine_run "$dist/$setup" /S >/dev/null 2>&1 && fail "the installer ran beside the running program"
quillet_wine_run "$instdir/uninstall/uninstall.exe" /S >/dev/null 2>&1 &&
  fail "the silent uninstall ended with 0 beside the running program"
quillet_wine_run "$instdir/uninstall/remove.exe" /S "_?=$instdir_win\\uninstall" >/dev/null 2>&1 &&
  fail "the uninstaller ran beside the running program"
[ -f "$instdir/ravel.exe" ] && [ -f "$instdir/uninstall/uninstall.exe" ] && reg_exists "$uninstall_key" ||
  fail "the program lost files while it ran"
quillet_wine_run taskkill /IM ravel.exe >/dev/null 2>&1
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$program" 2>/dev/null; then
  quillet_wine_run taskkill /F /IM ravel.exe >/dev/null 2>&1
  fail "the program did not close"
fi
wait "$program"
[ -f "$instdir/remenber.log" ] || fail "the program wrote no log"

# What the program may leave beside itself goes with it, by name.
for file in readme.txt clean.bat clean.lock myzip.dll cryptdll.dll; do echo leftover >"$instdir/$file"; done
uninstall
left="$(cd "$instdir" 2>/dev/null && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')"
[ "$left" = "./remenber.log " ] || fail "left in the program folder after uninstalling: $left"
for link in "$menu" "$desktop"; do [ -e "$link" ] && fail "left after uninstalling: $(basename "$link")"; done
for key in "$uninstall_key" "$file_type" 'HKCU\Software\Classes\.nef' 'HKCU\Software\Classes\.nez' "${verbs[@]}"; do
  reg_exists "$key" && fail "left after uninstalling: $key"
done
[ "$(reg_value "$settings" firstrun)" = 1 ] || fail "the silent uninstall removed the settings"

# An install over an installed copy keeps the settings and the log.
install
quillet_wine_run reg add "$settings" /v logmax /t REG_DWORD /d 77 /f >/dev/null
log_before="$(md5sum <"$instdir/remenber.log")"
install
[ "$(reg_value "$settings" logmax)" = 0x4d ] || fail "installing again lost a setting"
[ "$(md5sum <"$instdir/remenber.log")" = "$log_before" ] || fail "installing again changed the log"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "no uninstall entry after installing again"

# Started by hand, the uninstaller asks whether to remove the settings, the remembered password and
# the log too, before it has removed anything; No is the default, so Enter keeps them.
# Its windows: the wizard, and the question over it; Enter goes to the one given the focus.
uninstaller_windows() { xdotool search --onlyvisible --name '^Quillet' 2>/dev/null; }
press_enter() { xdotool windowfocus --sync "$1" >/dev/null 2>&1 && xdotool key Return; }
# Waits up to a minute for the command to succeed.
wait_for() {
  for _ in $(seq 120); do "$@" && return 0; sleep 0.5; done
  return 1
}
question_shown() { question="$(uninstaller_windows | grep -vx "$wizard" | head -n 1)"; [ -n "$question" ]; }
question_gone() { ! uninstaller_windows | grep -qx "$question"; }
wizard_gone() { ! uninstaller_windows | grep -qx "$wizard"; }
launcher_gone() { [ ! -e "$instdir/uninstall/uninstall.exe" ]; }
wizard="" question=""
quillet_wine_run "$instdir/uninstall/uninstall.exe" || fail "the uninstaller's launcher ended with $?"
if ! wait_for eval 'wizard="$(uninstaller_windows | head -n 1)"; [ -n "$wizard" ]'; then
  fail "the uninstaller shows no window"
else
  press_enter "$wizard"  # its first page's default button: uninstall
  if ! wait_for question_shown; then
    fail "the uninstaller asks nothing about the settings and the log"
  else
    for file in ravel.exe quillet.exe "$guide" uninstall/remove.exe remenber.log; do
      [ -f "$instdir/$file" ] || fail "$file was removed before the question about the user's data"
    done
    [ -e "$menu" ] && reg_exists "$uninstall_key" || fail "the uninstaller removed things before its question"
    press_enter "$question"
    wait_for question_gone || fail "Enter did not answer the question"
    wait_for launcher_gone || fail "the uninstall did not finish within a minute after the question"
  fi
  [ -f "$instdir/remenber.log" ] || fail "Enter at the question removed the log"
  [ "$(reg_value "$settings" logmax)" = 0x4d ] || fail "Enter at the question removed the settings"
  [ -f "$instdir/ravel.exe" ] && fail "the uninstaller started by hand left ravel.exe"
  press_enter "$wizard"  # its last page's default button: close
  wait_for wizard_gone || fail "the uninstaller's window did not close"
fi
rm -rf "$instdir"
quillet_wine_run reg delete "$settings" /f >/dev/null 2>&1

[ "$failures" -eq 0 ] && echo "the release installs, runs and uninstalls as it should"
[ "$failures" -eq 0 ]
