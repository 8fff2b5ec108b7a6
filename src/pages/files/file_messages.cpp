/*
 * Chooses the message box, if any, for each kind of file-action failure. failure_message visits
 * the failure variant and calls the message overload for its type. Each overload maps an
 * enumerator to a text and icon, or to nullopt when the row's status alone reports it. Texts
 * shared between failure kinds are named constants.
 */
#include "pages/files/file_messages.h"

namespace quillet::pages {
namespace {

using ui::Icon;
using ui::Message;

// Given with no icon wherever it is used, for encryption, password checking and decryption alike.
constexpr std::string_view not_opened_text = "打开原始文件出错，请确认它没有被锁定";
constexpr std::string_view damaged_text = "文件损坏了...";
constexpr std::string_view no_keys_text = "内存不足，无法计算密钥！";

std::optional<Message> message(format::FileEncryptionFailure failure) {
  using enum format::FileEncryptionFailure;
  switch (failure) {
    case source_not_opened: return Message{not_opened_text};
    // Only this encryption failure uses the information icon.
    case source_too_large: return Message{"请不要尝试加密超过2G的大文件，这并没有被严格的检测过！", Icon::information};
    case target_not_created: return Message{"创建临时文件失败，请确认有此文件夹的读写权限！", Icon::error};
    case chunk_not_read:
    // A read error and a source changed during encryption show the same box.
    case source_changed: return Message{"加密过程中出错,无法读入文件！", Icon::error};
    case keys_not_derived: return Message{no_keys_text, Icon::error};
    case chunk_not_written: return Message{"写出加密文件时出错！", Icon::error};
    case trailer_not_confirmed: return Message{"校验数据失败，加密没有完成！", Icon::error};
    // The kept old file is reported by the row's target_kept status alone.
    case target_kept: return std::nullopt;
  }
  // Reached only for a value outside the enumerators; no box is shown.
  return std::nullopt;
}

std::optional<Message> message(format::PasswordCheckFailure failure) {
  switch (failure) {
    case format::PasswordCheckFailure::not_opened: return Message{not_opened_text};
    case format::PasswordCheckFailure::not_encrypted: return Message{damaged_text, Icon::error};
    case format::PasswordCheckFailure::wrong_password:
      // Only a wrong password uses the warning icon among the password-check failures.
      return Message{"您输入的密码错误！请重新输入或者尝试密码找回！", Icon::warning};
    case format::PasswordCheckFailure::keys_not_derived: return Message{no_keys_text, Icon::error};
  }
  return std::nullopt;
}

std::optional<Message> message(format::FileDecryptionFailure failure) {
  using enum format::FileDecryptionFailure;
  switch (failure) {
    case source_not_opened: return Message{not_opened_text};
    case count_mismatch: return Message{"原始文件出错！", Icon::warning};
    case target_not_created: return Message{"创建解密的文件失败，请确认你有此目录的操作权限！", Icon::error};
    case chunk_not_unsealed: return Message{"解密过程中出错,解密进程失败！"};
    case damaged: return Message{damaged_text, Icon::error};
    case keys_not_derived: return Message{no_keys_text, Icon::error};
    case chunk_not_written:  // the row's status says it failed
    case target_kept: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Message> message(format::ArchiveFailure failure) {
  switch (failure) {
    case format::ArchiveFailure::damaged:
    case format::ArchiveFailure::unsupported:
    case format::ArchiveFailure::not_unpacked:
    case format::ArchiveFailure::no_space: return Message{damaged_text, Icon::error};
    case format::ArchiveFailure::not_packed:
    case format::ArchiveFailure::no_scratch:
    // These three show no box; their rows report them as compress_failed, decrypt_failed or
    // target_kept.
    case format::ArchiveFailure::target_kept: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ui::Message> failure_message(const format::FileActionFailure& failure) {
  // The lambda takes the alternative by value and calls the message overload of its exact type;
  // each alternative needs an overload for this to compile.
  return std::visit([](auto value) { return message(value); }, failure);
}

}  // namespace quillet::pages
