/*
 * Folds a key text of any length into eight bytes by XOR.
 */
#include "crypto/fold_key.h"

namespace quillet::crypto {

std::array<std::uint8_t, 8> fold_key8(std::string_view key_text) {
  std::array<std::uint8_t, 8> folded{};
  // Characters 0, 8, 16 and so on all land in folded[0].
  for (std::size_t i = 0; i < key_text.size(); ++i) folded[i % 8] ^= static_cast<std::uint8_t>(key_text[i]);
  return folded;
}

}  // namespace quillet::crypto
