// The batch file job's work on one file: decide whether it is decrypted or encrypted, write the
// output beside it, and say how it went in status texts and one log line. The command-line tool
// runs the same steps on its files.
#pragma once

#include "format/output_names.h"
#include "log/log_lines.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/message_boxes.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillet::core {

// What the status column shows while and after a row is handled.
namespace row_status {
inline constexpr std::string_view encrypting = "加密中";
inline constexpr std::string_view compressing = "压缩中";
inline constexpr std::string_view decrypting = "解密中";
inline constexpr std::string_view unpacking = "解压中";
inline constexpr std::string_view encrypted = "加密成功";
inline constexpr std::string_view encrypt_failed = "加密失败";
inline constexpr std::string_view compress_failed = "压缩失败";
inline constexpr std::string_view decrypted = "解密成功";
inline constexpr std::string_view decrypt_failed = "解密失败";
inline constexpr std::string_view unpacked = "解压成功";
inline constexpr std::string_view unpack_failed = "解压失败";
// The file already at the output's place could not be put in the Recycle Bin, so it was kept and
// the row's output was not written.
inline constexpr std::string_view target_kept = "旧文件未能放入回收站，未替换";
}  // namespace row_status

struct RowServices {
  platform::FileSystem& files;
  platform::MessageBoxes& boxes;
  platform::Clock& clock;      // the time of an archive's entry
  std::string_view key_seed;  // the key seed block of derive_key_text
  // Shows a status text of the row; may be empty.
  std::function<void(std::string_view text)> status = {};
  // A step that reads input begins: index counts from 0 among count steps of the row; may be empty.
  std::function<void(int index, int count, const std::string& input)> step = {};
  // Passed on to the file cipher: called before the last chunk of an encryption is read.
  std::function<void()> before_last_chunk = {};
};

struct RowOutcome {
  log::ObjectLine line;  // the result of the row as its log line says it
  std::string object;    // the log line's object: the source path, or the decrypted file's
  [[nodiscard]] bool encrypted() const { return line.result == log::lines::file_encrypted.result; }
};

// Encrypts path into path.nef, or, compressed first, into path.nez. The archive in between is a
// scratch file beside path, removed on every way out.
[[nodiscard]] RowOutcome encrypt_row(const RowServices& services, const std::string& path, std::string_view password,
                                     bool compress);

// Decrypts path as target (decryption_target of path) says. A .nez file is decrypted into a scratch
// archive beside it, which is unpacked into its folder, all or nothing, and removed; an archive
// with an entry that would land on the .nez file itself is damaged.
[[nodiscard]] RowOutcome decrypt_row(const RowServices& services, const std::string& path,
                                     const DecryptionTarget& target, std::string_view password);

// Decrypts path when its name says it is encrypted, else encrypts it.
[[nodiscard]] RowOutcome handle_row(const RowServices& services, const std::string& path, std::string_view password,
                                    bool compress);

}  // namespace quillet::core
