// The batch file job's work on one file: the file action (format/file_actions.h), shown in the
// row's status column while and after it runs, its failure in its message box, and its result in
// one log line.
#pragma once

#include "format/file_actions.h"
#include "log/log_lines.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/message_boxes.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillet::pages {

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
  ui::MessageBoxes& boxes;
  platform::Clock& clock;      // the time of an archive's entry
  std::string_view key_seed;  // the key seed block of derive_key_text
  // The format of encryptions, and the job's derivations of the strong format (nullptr: the row's own).
  format::EncryptionFormat format = format::EncryptionFormat::compatible;
  format::StrongKeyCache* strong_keys = nullptr;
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
  bool failed = false;   // the file action met a failure
  [[nodiscard]] bool encrypted() const { return line.result == log::lines::file_encrypted.result; }
};

// The status a row shows as a step of its file action begins.
[[nodiscard]] std::string_view stage_status(format::FileStage stage);

// The status a row shows and the log line it writes once its file action has ended.
struct RowResult {
  std::string_view status;
  log::ObjectLine line;
  bool operator==(const RowResult&) const = default;
};
[[nodiscard]] RowResult row_result(const format::FileActionOutcome& outcome);

// Decrypts path when its name says it is encrypted, else encrypts it; a failure's message box
// comes before the row's last status.
[[nodiscard]] RowOutcome handle_row(const RowServices& services, const std::string& path, std::string_view password,
                                    bool compress);

}  // namespace quillet::pages
