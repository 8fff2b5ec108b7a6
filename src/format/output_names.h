// How the batch job names its outputs. Positions and lengths count bytes of the GBK path; the
// extension is the text after the last "." (the whole path when there is none), compared exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::format {

enum class EncryptedKind {
  nef,            // an encrypted file
  nez,            // an encrypted zip archive
  older_naming,   // a file name containing "_加密"
};

struct DecryptionTarget {
  EncryptedKind kind;
  // The decrypted file; for nez, the name of what the archive unpacks to (the archive itself is
  // this name followed by ".zip").
  std::string output;
};

// Whether the file's own name holds "_加密", the mark of the older naming. A folder's name does
// not count: a plain file in a folder named "备份_加密" is a file to encrypt.
[[nodiscard]] bool has_older_marker(std::string_view path);

// What decrypting path produces; nullopt when the path names a file to encrypt instead.
[[nodiscard]] std::optional<DecryptionTarget> decryption_target(std::string_view path);

// The encrypted file for path: path followed by ".nez" when compressed first, else ".nef".
[[nodiscard]] std::string encryption_target(std::string_view path, bool compressed);

}  // namespace quillet::format
