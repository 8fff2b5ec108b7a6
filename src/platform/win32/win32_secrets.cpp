/*
 * Seals and unseals byte strings with the Windows data protection API for the current user, with
 * no prompt ever shown. Inputs are lent to the calls as blobs without a copy; each output is
 * copied into a std::string and its system buffer then freed by OutputBlob. A failed call gives
 * nullopt.
 */
#include "platform/win32/win32_secrets.h"

#include <windows.h>
#include <wincrypt.h>

namespace quillet::platform::win32 {
namespace {

// Output of the protection functions, freed with LocalFree on every path.
struct OutputBlob {
  DATA_BLOB blob{};
  OutputBlob() = default;
  OutputBlob(const OutputBlob&) = delete;
  OutputBlob& operator=(const OutputBlob&) = delete;
  ~OutputBlob() {
    if (blob.pbData) LocalFree(blob.pbData);
  }
  [[nodiscard]] std::string bytes() const { return {reinterpret_cast<const char*>(blob.pbData), blob.cbData}; }
};

DATA_BLOB input(std::string_view bytes) {
  // The const_cast only fits the DATA_BLOB field type; both calls take their input blob as const.
  return {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

}  // namespace

std::optional<std::string> DpapiSecrets::protect(std::string_view plain) {
  DATA_BLOB in = input(plain);
  OutputBlob out;
  if (!CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return std::nullopt;
  }
  return out.bytes();
}

std::optional<std::string> DpapiSecrets::unprotect(std::string_view sealed) {
  DATA_BLOB in = input(sealed);
  OutputBlob out;
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return std::nullopt;
  }
  return out.bytes();
}

}  // namespace quillet::platform::win32
