// Encrypting files into one of the two encrypted file formats, testing a password against one, and
// decrypting it: decryption tells the formats apart by the strong format's magic. Each reports by its result, and says why it failed; it shows nothing itself.
//
// Sources are only read. Outputs are written beside their target and replace it only when
// complete, so a failure leaves neither a partial output nor a changed target behind.
#pragma once

#include "format/encryption_format.h"
#include "format/strong_key_cache.h"
#include "platform/files.h"

#include <functional>
#include <optional>
#include <string_view>
#include <variant>

namespace quillet::format {

struct FileCipherServices {
  platform::FileSystem& files;
  std::string_view key_seed;  // the key seed block of derive_key_text
  // Called once just before the last chunk is read, so a window can paint; may be empty.
  std::function<void()> before_last_chunk = {};
  // The format of encryptions.
  EncryptionFormat format = EncryptionFormat::compatible;
  // The job's derivations of the strong format; nullptr gives each call a cache of its own.
  StrongKeyCache* strong_keys = nullptr;
};

// Why an encryption failed.
enum class FileEncryptionFailure {
  source_not_opened,      // the source cannot be opened or its size read
  source_too_large,       // it would take more than 99 chunks (compatible) or 2^32 chunks (strong)
  target_not_created,     // the target names the source, or no output can be made or put in its place
  chunk_not_read,         // reading or sealing a chunk failed
  keys_not_derived,       // strong: the keys could not be derived (Argon2id got no memory)
  chunk_not_written,      // writing a chunk or the trailer failed
  trailer_not_confirmed,  // the trailer just written cannot be reached again
  target_kept,            // the file at the target could not be retired (platform::OutputFile), so it was kept
  source_changed,         // the source's size changed while it was read, so what was read is not the file
};

// Why a decryption failed.
enum class FileDecryptionFailure {
  source_not_opened,   // the encrypted file cannot be opened or its size read
  count_mismatch,      // the trailer counts no chunks, yet chunks stand before it
  target_not_created,  // the target names the source, or no output can be made or put in its place
  chunk_not_unsealed,  // a chunk cannot be read or unsealed, or its size cannot be right
  chunk_not_written,   // writing a piece of the output failed
  damaged,             // strong: a chunk did not authenticate, or the file's size is not one encryption gives
  keys_not_derived,    // strong: the keys could not be derived (Argon2id got no memory)
  target_kept,         // the file at the target could not be retired (platform::OutputFile), so it was kept
};

// Encrypts source into target (both trimmed of ASCII and full-width spaces) under password.
// nullopt when done.
[[nodiscard]] std::optional<FileEncryptionFailure> encrypt_file(const FileCipherServices& services,
                                                                std::string_view source, std::string_view target,
                                                                std::string_view password);

// Why a password could not be tested against a file.
enum class PasswordCheckFailure {
  not_opened,      // the file cannot be opened or read (missing, locked, a folder)
  not_encrypted,   // it does not end in a trailer, or its strong header is damaged (or of a newer
                   // version): damaged, or not an encrypted file at all
  wrong_password,  // the trailer's verifier, or the strong header's key check, is not the password's
  keys_not_derived,  // strong: the keys could not be derived (Argon2id got no memory)
};

// The chunk count stored in the file when password is right (0 for an encrypted empty file, and
// for a strong file), or why there is none.
[[nodiscard]] std::variant<int, PasswordCheckFailure> check_file_password(const FileCipherServices& services,
                                                                          std::string_view path,
                                                                          std::string_view password);

// Decrypts path into target, given the chunk count that check_file_password found for path and
// password (a strong file is read whole, whatever the count); nullopt when done. A strong file is
// written out only when every chunk authenticated.
[[nodiscard]] std::optional<FileDecryptionFailure> decrypt_file(const FileCipherServices& services,
                                                                std::string_view path, std::string_view target,
                                                                std::string_view password, int count);

}  // namespace quillet::format
