// The two formats a file or text can be encrypted in. Decryption tells them apart by content, so
// only encryption is told which one to write.
#pragma once

namespace quillet::format {

enum class EncryptionFormat {
  compatible,  // single DES under an unsalted key: every version of the program can decrypt it
  strong,      // Argon2id and AES-256-GCM in authenticated chunks
};

}  // namespace quillet::format
