#!/usr/bin/env bash
# Builds the Windows release of the commit checked out into dist/:
#   Quillet-<version>-setup.exe     the installer (installer/quillet.nsi, with the uninstaller's
#                                   launcher installer/uninstall_launcher.nsi)
#   Quillet-<version>-portable.zip  ravel.exe, quillet.exe, the user guide (guide.html) and the
#                                   licences of the libraries linked into them
#   SHA256SUMS                      of the two
# The version is the project's (project() in CMakeLists.txt). The programs are built from a clean
# copy of the commit (git archive HEAD), so changes not committed are not in the release. With
# QUILLET_SIGN_PFX (and QUILLET_SIGN_PASSWORD) set, every program is Authenticode-signed:
# ravel.exe, quillet.exe, the uninstaller, its launcher and the installer (scripts/sign_exe.sh).
# Times come from SOURCE_DATE_EPOCH, by default the commit's time, so the same commit gives
# byte-identical programs, zip and installer in any folder.
#
#   scripts/release.sh [--out DIR] [--build-dir DIR] [--check-reproducible]
#     --out DIR              where the artifacts go (default: dist/ of the repository)
#     --build-dir DIR        take ravel.exe and quillet.exe as they are in this Windows build
#                            instead of a clean build of the commit
#     --check-reproducible   build the release twice, in two different folders, without the
#                            compiler cache, and compare the results byte for byte
# QUILLET_JOBS: the build's parallel jobs (default 2).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/dist"
build_dir=""
work=""
check=0
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --build-dir) build_dir="$(cd "$2" && pwd)"; shift 2 ;;
    --work) work="$2"; shift 2 ;;  # the folder of the clean copy and the staging (internal)
    --check-reproducible) check=1; shift ;;
    *) sed -n '2,20s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"

version="$(sed -n 's/^project(Quillet VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "release: no version a.b.c.d in CMakeLists.txt" >&2; exit 1; }
: "${SOURCE_DATE_EPOCH:=$(git -C "$root" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
setup="Quillet-$version-setup.exe"
portable="Quillet-$version-portable.zip"

if [ "$check" = 1 ]; then
  # Two folders of different names and depths; no cached object may stand in for a compilation.
  base="$root/build/reproducible"
  rm -rf "$base"
  start=$SECONDS
  CCACHE_DISABLE=1 "$0" --work "$base/first" --out "$base/first/dist"
  CCACHE_DISABLE=1 "$0" --work "$base/second/elsewhere" --out "$base/second/elsewhere/dist"
  differ=0
  for file in "$portable" "$setup" "Quillet-$version/ravel.exe" "Quillet-$version/quillet.exe"; do
    a="$base/first/dist/$file" b="$base/second/elsewhere/dist/$file"
    case "$file" in */*) a="$base/first/stage/$file" b="$base/second/elsewhere/stage/$file" ;; esac
    if cmp -s "$a" "$b"; then
      echo "reproducible: $(basename "$file")"
    else
      echo "DIFFERS: $(basename "$file")"
      differ=1
    fi
  done
  echo "two releases built in $((SECONDS - start)) s"
  exit "$differ"
fi

: "${work:=$root/build/release}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
start=$SECONDS

# The programs.
if [ -n "$build_dir" ]; then
  source_dir="$root"
  programs="$build_dir"
else
  [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
    echo "release: the working tree has uncommitted changes; the release holds the commit only" >&2
  source_dir="$work/quillet"
  rm -rf "$source_dir"
  mkdir -p "$source_dir"
  git -C "$root" archive --format=tar HEAD | tar -x -C "$source_dir"
  (cd "$source_dir" && cmake --preset windows -DQUILLET_WERROR=ON >"$work/configure.log" 2>&1 &&
     cmake --build --preset windows -j "${QUILLET_JOBS:-2}" --target ravel quillet >"$work/build.log" 2>&1) ||
    { tail -40 "$work/configure.log" "$work/build.log" >&2; echo "release: the build failed" >&2; exit 1; }
  programs="$source_dir/build/windows"
fi

# The staging folder: what the zip holds, and what the installer installs.
stage="$work/stage"
package="$stage/Quillet-$version"
rm -rf "$stage"
mkdir -p "$package/licenses"
cp "$programs/src/app/ravel.exe" "$programs/src/cli/quillet.exe" "$package/"
# The user guide as one page a Windows user opens in the browser, its pictures inside it, with the
# security notes it links to after it.
guide="$package/guide.html"
python3 "$source_dir/scripts/guide_html.py" "$guide" "$source_dir/docs/guide.md" "$source_dir/docs/security.md" ||
  { echo "release: the user guide could not be made" >&2; exit 1; }
# The licences of what is linked into the programs: libgcrypt, libgpg-error, zlib, and the
# mingw-w64 runtime (winpthreads) and GCC's runtime libraries.
licenses=(libgcrypt:libgcrypt-mingw-w64-dev libgpg-error:libgpg-error-mingw-w64-dev zlib:libz-mingw-w64-dev
          mingw-w64:mingw-w64-x86-64-dev gcc-runtime:gcc-mingw-w64-x86-64-posix-runtime)
# The uninstaller deletes them by name.
: >"$work/licenses.nsh"
for entry in "${licenses[@]}"; do
  cp "/usr/share/doc/${entry#*:}/copyright" "$package/licenses/${entry%%:*}.txt"
  printf 'Delete "$INSTDIR\\licenses\\%s.txt"\n' "${entry%%:*}" >>"$work/licenses.nsh"
done

signing=()
if [ -n "${QUILLET_SIGN_PFX:-}" ]; then
  "$root/scripts/sign_exe.sh" "$package/ravel.exe" "$package/quillet.exe"
  signing=("-DSIGN_COMMAND=bash \"$root/scripts/sign_exe.sh\"")
fi

# Fixed times and a fixed order of names, so that the zip depends on the contents only.
find "$package" -exec env TZ=UTC touch -h -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$work/$portable"
(cd "$stage" && find "Quillet-$version" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$work/$portable" -@)

rm -f "$work/$setup" "$work/uninstall.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DOUTFILE="$work/uninstall.exe" "${signing[@]}" \
  "$root/installer/uninstall_launcher.nsi" >"$work/makensis.log" 2>&1 &&
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$package" -DGUIDE="$(basename "$guide")" \
    -DLICENSES="$work/licenses.nsh" -DLAUNCHER="$work/uninstall.exe" -DOUTFILE="$work/$setup" "${signing[@]}" \
    "$root/installer/quillet.nsi" >>"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; echo "release: makensis failed" >&2; exit 1; }
[ -n "${QUILLET_SIGN_PFX:-}" ] && "$root/scripts/sign_exe.sh" "$work/$setup"

mv -f "$work/$setup" "$work/$portable" "$out/"
(cd "$out" && sha256sum "$setup" "$portable" >SHA256SUMS.new && mv -f SHA256SUMS.new SHA256SUMS)
echo "release $version in $out ($((SECONDS - start)) s):"
(cd "$out" && ls -l "$setup" "$portable" SHA256SUMS | awk '{print "  " $5 "\t" $9}')
