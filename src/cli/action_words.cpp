#include "cli/action_words.h"

namespace quillet::cli {
namespace {

using format::ArchiveFailure;
using format::FileDecryptionFailure;
using format::FileEncryptionFailure;
using format::PasswordCheckFailure;

constexpr std::string_view not_opened = "打开原始文件出错，请确认它没有被锁定";
constexpr std::string_view damaged = "文件损坏了...";
constexpr std::string_view no_keys = "the key could not be derived: not enough memory";

std::string_view result(FileEncryptionFailure) { return "加密失败"; }
std::string_view result(PasswordCheckFailure) { return "解密失败"; }
std::string_view result(FileDecryptionFailure) { return "解密失败"; }
std::string_view result(ArchiveFailure failure) {
  if (failure == ArchiveFailure::not_packed) return "压缩失败";
  if (failure == ArchiveFailure::no_scratch) return "解密失败";
  return "解压失败";
}

std::string_view words(FileEncryptionFailure failure) {
  switch (failure) {
    case FileEncryptionFailure::source_not_opened: return not_opened;
    case FileEncryptionFailure::source_too_large: return "请不要尝试加密超过2G的大文件，这并没有被严格的检测过！";
    case FileEncryptionFailure::target_not_created: return "创建临时文件失败，请确认有此文件夹的读写权限！";
    case FileEncryptionFailure::chunk_not_read: return "加密过程中出错,无法读入文件！";
    case FileEncryptionFailure::keys_not_derived: return no_keys;
    case FileEncryptionFailure::chunk_not_written: return "写出加密文件时出错！";
    case FileEncryptionFailure::trailer_not_confirmed: return "校验数据失败，加密没有完成！";
    case FileEncryptionFailure::target_kept: return {};  // a line of its own names the file kept
  }
  return {};
}

std::string_view words(PasswordCheckFailure failure) {
  switch (failure) {
    case PasswordCheckFailure::not_opened: return not_opened;
    case PasswordCheckFailure::not_encrypted: return damaged;
    case PasswordCheckFailure::wrong_password: return "您输入的密码错误！请重新输入或者尝试密码找回！";
    case PasswordCheckFailure::keys_not_derived: return no_keys;
  }
  return {};
}

std::string_view words(FileDecryptionFailure failure) {
  switch (failure) {
    case FileDecryptionFailure::source_not_opened: return not_opened;
    case FileDecryptionFailure::count_mismatch: return "原始文件出错！";
    case FileDecryptionFailure::target_not_created: return "创建解密的文件失败，请确认你有此目录的操作权限！";
    case FileDecryptionFailure::chunk_not_unsealed: return "解密过程中出错,解密进程失败！";
    case FileDecryptionFailure::damaged: return damaged;
    case FileDecryptionFailure::keys_not_derived: return no_keys;
    case FileDecryptionFailure::chunk_not_written:
    case FileDecryptionFailure::target_kept: return {};
  }
  return {};
}

std::string_view words(ArchiveFailure failure) { return failure == ArchiveFailure::damaged ? damaged : ""; }

}  // namespace

std::string_view result_words(const format::FileActionOutcome& outcome) {
  if (outcome.failure) return std::visit([](auto failure) { return result(failure); }, *outcome.failure);
  return outcome.action == format::FileAction::encrypt ? "加密成功" : "解密成功";
}

std::string_view failure_words(const format::FileActionFailure& failure) {
  return std::visit([](auto value) { return words(value); }, failure);
}

std::string_view text_failure_words(format::TextFailure failure, bool encrypting) {
  switch (failure) {
    case format::TextFailure::no_password: return encrypting ? "请先输入密码再加密吧..." : "请先输入密码再解密吧...";
    case format::TextFailure::passwords_differ: return "貌似两次输入的密码不一致...";
    case format::TextFailure::no_text: return encrypting ? "请输入一些文本再加密吧..." : "请输入一些文本再解密吧...";
    case format::TextFailure::wrong_password: return "您的密码输入错误！请重新输入或使用密码找回！";
    case format::TextFailure::nothing_decrypted: return "the text is not an encrypted text, or it is damaged";
    case format::TextFailure::damaged: return "the encrypted text is damaged: it does not authenticate";
    case format::TextFailure::keys_not_derived: return no_keys;
  }
  return {};
}

}  // namespace quillet::cli
