/*
 * Sets up libgcrypt once, then wraps one cipher handle. The constructor opens the handle, and a
 * failed open or key leaves it empty. After that every later call returns false, so callers can
 * chain the steps with && and test the result once at the end.
 */
#include "crypto/cipher_handle.h"

#include <gcrypt.h>

namespace quillet::crypto {

void ensure_gcrypt_ready() {
  // A function-local static is initialised exactly once, even when threads race to it.
  static const bool ready = [] {
    // libgcrypt requires this version check before its other calls; only its side effect is used.
    gcry_check_version(GCRYPT_VERSION);
    // Key texts live in ordinary strings anyway; secure memory would only add warnings and limits.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    // libgcrypt expects initialisation to be declared finished before it is used.
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)ready;
}

void CipherHandle::Close::operator()(gcry_cipher_handle* handle) const { gcry_cipher_close(handle); }

CipherHandle::CipherHandle(int algorithm, int mode) {
  ensure_gcrypt_ready();
  gcry_cipher_hd_t handle = nullptr;
  // A failed open leaves handle_ empty rather than throwing.
  if (gcry_cipher_open(&handle, algorithm, mode, 0) == 0) handle_.reset(handle);
}

bool CipherHandle::set_key(std::span<const std::uint8_t> key) {
  if (!handle_) return false;
  // Weak keys are allowed first, and a weak-key error from setkey still counts as success. A key
  // that happens to be weak is therefore used rather than refused.
  const bool set = gcry_cipher_ctl(handle_.get(), GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1) == 0 && [&] {
    const gcry_error_t error = gcry_cipher_setkey(handle_.get(), key.data(), key.size());
    return error == 0 || gcry_err_code(error) == GPG_ERR_WEAK_KEY;
  }();
  // A key that could not be set drops the handle, so no later step can run with a half-set key.
  if (!set) handle_.reset();
  return set;
}

bool CipherHandle::set_iv(std::span<const std::uint8_t> iv) {
  // Each remaining operation is false when the handle is empty and otherwise passes on libgcrypt's
  // result.
  return handle_ && gcry_cipher_setiv(handle_.get(), iv.data(), iv.size()) == 0;
}

bool CipherHandle::encrypt(std::span<std::uint8_t> data) {
  // With a null output buffer, libgcrypt works on the buffer in place.
  return handle_ && gcry_cipher_encrypt(handle_.get(), data.data(), data.size(), nullptr, 0) == 0;
}

bool CipherHandle::decrypt(std::span<std::uint8_t> data) {
  return handle_ && gcry_cipher_decrypt(handle_.get(), data.data(), data.size(), nullptr, 0) == 0;
}

bool CipherHandle::authenticate(std::span<const std::uint8_t> data) {
  return handle_ && gcry_cipher_authenticate(handle_.get(), data.data(), data.size()) == 0;
}

bool CipherHandle::tag(std::span<std::uint8_t> tag) {
  return handle_ && gcry_cipher_gettag(handle_.get(), tag.data(), tag.size()) == 0;
}

bool CipherHandle::check_tag(std::span<const std::uint8_t> tag) {
  return handle_ && gcry_cipher_checktag(handle_.get(), tag.data(), tag.size()) == 0;
}

}  // namespace quillet::crypto
