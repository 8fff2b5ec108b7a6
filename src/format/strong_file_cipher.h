// The file cipher in the strong format over files whose length is known. The caller opens the
// files and commits the output; these read and write between. Encryption is
// strong_stream_cipher's, which takes the length when there is one.
#pragma once

#include "format/file_cipher.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace quillet::format::strong {

// Whether the file begins with the strong format's magic; its position is then at the start again.
// nullopt when it cannot be read.
[[nodiscard]] std::optional<bool> is_strong_file(platform::File& file);

// Tests password against the strong file of that length (read from its start): 0 when right.
[[nodiscard]] std::variant<int, PasswordCheckFailure> check_password(const FileCipherServices& services,
                                                                     platform::File& file, std::int64_t length,
                                                                     std::string_view password);

// Decrypts the strong file of that length into output; any chunk that does not authenticate, or
// a size no encryption gives, makes it damaged.
[[nodiscard]] std::optional<FileDecryptionFailure> decrypt_into(const FileCipherServices& services,
                                                                platform::File& input, std::int64_t length,
                                                                platform::File& output, std::string_view password);

}  // namespace quillet::format::strong
