#!/usr/bin/env bash
# Authenticode-signs Windows programs in place with osslsigncode (SHA-256), with the certificate and
# key of the PKCS#12 file QUILLET_SIGN_PFX, whose password is QUILLET_SIGN_PASSWORD (read from a
# pipe, never from the command line). The signing time is SOURCE_DATE_EPOCH when it is set.
#   sign_exe.sh FILE.exe...
set -euo pipefail
: "${QUILLET_SIGN_PFX:?QUILLET_SIGN_PFX names no certificate}"
for exe in "$@"; do
  signed="$(mktemp "$exe.signing.XXXXXX")"
  trap 'rm -f "$signed"' EXIT
  args=(sign -pkcs12 "$QUILLET_SIGN_PFX" -readpass - -h sha256 -n Quillet -in "$exe" -out "$signed")
  [ -n "${SOURCE_DATE_EPOCH:-}" ] && args+=(-time "$SOURCE_DATE_EPOCH")
  # osslsigncode refuses to write over an existing output.
  rm -f "$signed"
  printf '%s' "${QUILLET_SIGN_PASSWORD:-}" | osslsigncode "${args[@]}" >/dev/null
  mv -f "$signed" "$exe"
  trap - EXIT
done
