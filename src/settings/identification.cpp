/*
 * Derives the machine's identification code and the locker values of passwords as hexadecimal
 * digests.
 */
#include "settings/identification.h"

#include "crypto/aes_hex.h"
#include "crypto/digest.h"
#include "text/gbk.h"

namespace quillet::settings {

std::string identification_code(std::string_view disk_serial, std::string_view processor_id) {
  std::string machine(disk_serial);
  machine.append("-").append(processor_id);
  // The outer digest is taken of the inner digest's hex text, not its bytes, and is then
  // upper-cased.
  return text::to_upper_ascii(crypto::md5_hex(crypto::md5_hex(machine)));
}

std::string locker_value(std::string_view text, std::string_view locker_key) {
  return crypto::md5_hex(crypto::aes_hex_encrypt(text, locker_key, 128));
}

}  // namespace quillet::settings
