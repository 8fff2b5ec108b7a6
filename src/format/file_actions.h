// Encrypting or decrypting one file as the user asks for it: decide which from its name, write the
// output beside it (through a zip archive when compressing or for a .nez file), and say how it
// went. The file page's batch job and the command-line tool both go through here; each tells the
// user in its own way.
#pragma once

#include "format/encryption_format.h"
#include "format/file_cipher.h"
#include "format/output_names.h"
#include "format/strong_key_cache.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "zip/zip_reader.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quillet::format {

// The steps of a file action, each announced as it begins.
enum class FileStage { encrypting, compressing, decrypting, unpacking };

// Why the zip archive of a file action failed.
enum class ArchiveFailure {
  not_packed,   // the archive to encrypt could not be made
  no_scratch,   // there is no room for the decrypted archive beside the .nez file
  damaged,      // the decrypted archive does not unpack: damaged, hostile, or landing on the .nez file
  unsupported,  // it holds what cannot be unpacked here (encrypted entries, another compression method)
  not_unpacked, // a folder or file of it could not be made or put in place (a read-only folder, a name
                // the file system refuses, say)
  no_space,     // its files would not fit in the free space of their folder
  target_kept,  // a file at an entry's place could not be retired, so nothing was unpacked
};

// Why an archive did not unpack, for what zip::extract_all returned other than ok.
[[nodiscard]] ArchiveFailure unpacking_failure(zip::ExtractResult result);

using FileActionFailure = std::variant<FileEncryptionFailure, PasswordCheckFailure, FileDecryptionFailure,
                                       ArchiveFailure>;

enum class FileAction {
  encrypt,         // into path.nef, or path.nez when compressed first
  decrypt,         // a .nef file, or one of the older naming
  decrypt_archive, // a .nez file, decrypted and unpacked
};

struct FileActionOutcome {
  FileAction action;
  std::string object;  // the source path when encrypting; the decrypted file's when decrypting
  std::optional<FileActionFailure> failure;  // nullopt when done
};

struct FileActionServices {
  platform::FileSystem& files;
  platform::Clock& clock;      // the time of an archive's entry
  std::string_view key_seed;  // the key seed block of derive_key_text
  // The format of encryptions; decryption reads either.
  EncryptionFormat format = EncryptionFormat::compatible;
  // The job's derivations of the strong format; nullptr gives the action a cache of its own.
  StrongKeyCache* strong_keys = nullptr;
  // A step of the action begins; may be empty.
  std::function<void(FileStage stage)> stage = {};
  // A step that reads input begins: index counts from 0 among count steps of the action; may be empty.
  std::function<void(int index, int count, const std::string& input)> step = {};
  // Passed on to the file cipher: called before the last chunk of an encryption is read.
  std::function<void()> before_last_chunk = {};
};

// Encrypts path into path.nef, or, compressed first, into path.nez. The archive in between is a
// scratch file beside path, removed on every way out.
[[nodiscard]] FileActionOutcome encrypt_file_action(const FileActionServices& services, const std::string& path,
                                                    std::string_view password, bool compress);

// Decrypts path as target (decryption_target of path) says, after a password check. A .nez file is
// decrypted into a scratch archive beside it, which is unpacked into its folder, all or nothing,
// and removed; an archive with an entry that would land on the .nez file itself is damaged.
[[nodiscard]] FileActionOutcome decrypt_file_action(const FileActionServices& services, const std::string& path,
                                                    const DecryptionTarget& target, std::string_view password);

// The actions on an input read once, from start to end, as it comes (standard input): it is
// opened once and never asked for its size.
//
// Encrypts in the strong format what path holds into target.
[[nodiscard]] FileActionOutcome encrypt_stream_action(const FileActionServices& services, const std::string& path,
                                                      const std::string& target, std::string_view password);
// Decrypts the strong file that path holds into target, after its header took password. The output
// replaces target only when every chunk authenticated; an output that is itself a stream (standard
// output) has each group of chunks as soon as it authenticated, so a damaged chunk fails the action
// after the plain bytes before it were written.
[[nodiscard]] FileActionOutcome decrypt_stream_action(const FileActionServices& services, const std::string& path,
                                                      const std::string& target, std::string_view password);

// Decrypts path when its name says it is encrypted, else encrypts it.
[[nodiscard]] FileActionOutcome file_action(const FileActionServices& services, const std::string& path,
                                            std::string_view password, bool compress);

}  // namespace quillet::format
