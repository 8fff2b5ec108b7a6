#!/bin/bash
# Checks a program as it ships from the Windows build: its symbols and debug information gone, the
# debug information in <name>.debug beside it, named with its CRC in the program's .gnu_debuglink
# section; ASLR with high-entropy addresses (and the relocations it needs) and DEP in its PE
# header, which holds no link time (so that a build is reproducible); the version resource of the project's version (a.b.c.d).
#   check_shipped_program.sh program.exe objdump objcopy windres version
set -u
exe=$1 objdump=$2 objcopy=$3 windres=$4 version=$5
debug="${exe%.exe}.debug"
name=$(basename "$exe")
failures=0
fail() {
  echo "$name: $1"
  failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

sections=$("$objdump" -h "$exe" | awk '$1 ~ /^[0-9]+$/ {print $2}')
grep -q '^\.debug_' <<<"$sections" && fail "debug sections left in the program"
grep -qx '\.reloc' <<<"$sections" || fail "no relocation section"
"$objdump" -t "$exe" | grep -qx 'no symbols' || fail "symbols left in the program"

header=$("$objdump" -p "$exe")
TZ=UTC "$objdump" -p "$exe" | grep -q $'^Time/Date\t*Thu Jan  1 00:00:00 1970$' || fail "a link time in the PE header"
for flag in DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA; do
  grep -qw "$flag" <<<"$header" || fail "DllCharacteristics lacks $flag"
done

if [ ! -f "$debug" ]; then
  fail "no $(basename "$debug") beside the program"
else
  "$objdump" -h "$debug" | grep -q ' \.debug_info ' || fail "$(basename "$debug") holds no debug information"
  if "$objcopy" --dump-section .gnu_debuglink="$scratch/link" "$exe" "$scratch/copy" 2>/dev/null; then
    # The section: the file name, a zero byte, padding to 4 bytes, the file's CRC-32 (little-endian).
    linked=$(tr '\0' '\n' <"$scratch/link" | head -n 1)
    [ "$linked" = "$(basename "$debug")" ] || fail "the debug link names '$linked'"
    # gzip's trailer holds the CRC-32 of its input in the same byte order.
    [ "$(tail -c4 "$scratch/link" | od -An -tx1)" = "$(gzip -1 -c "$debug" | tail -c8 | head -c4 | od -An -tx1)" ] ||
      fail "the debug link's CRC is not that of $(basename "$debug")"
  else
    fail "no .gnu_debuglink section"
  fi
fi

resources=$("$windres" -i "$exe" -O rc 2>/dev/null)
numbers=${version//./, }
for line in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" "VALUE \"FileVersion\", \"$version\"" \
            "VALUE \"ProductVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"$name\""; do
  grep -qF "$line" <<<"$resources" || fail "the version resource lacks: $line"
done

[ "$failures" -eq 0 ] && echo "$name: ships as it should"
[ "$failures" -eq 0 ]
