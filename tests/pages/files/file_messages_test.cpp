// How the file page tells the user about each way a file action ends: the message box, the row's
// last status and its log line.
#include "pages/files/batch_row.h"
#include "pages/files/file_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillet::pages {
namespace {

using ui::Icon;
using ui::Message;

TEST(FileMessages, EveryEndOfAFileActionHasItsBoxStatusAndLogLine) {
  const Message not_opened{"打开原始文件出错，请确认它没有被锁定"};
  const Message damaged{"文件损坏了...", Icon::error};
  const std::string kept = "旧文件未能放入回收站，未替换";
  struct Case {
    format::FileAction action;
    std::optional<format::FileActionFailure> failure;
    std::optional<Message> message;
    std::string status;
    std::string log_result;
  };
  using E = format::FileEncryptionFailure;
  using C = format::PasswordCheckFailure;
  using D = format::FileDecryptionFailure;
  using A = format::ArchiveFailure;
  // Archive rows succeed with a status of their own but log the same result as a plain decryption.
  const auto encrypt = format::FileAction::encrypt;
  const auto decrypt = format::FileAction::decrypt;
  const auto archive = format::FileAction::decrypt_archive;
  // The failure is a variant over the four enums, so keys_not_derived under D, C and E is three
  // distinct values that the table needs to agree. Status and log result can differ: a target_kept
  // row shows kept yet logs a failure, and an archive row fails as a decryption or as an unpacking
  // depending on which kind of failure it carries.
  const Case cases[] = {
      {encrypt, std::nullopt, std::nullopt, "加密成功", "加密成功"},
      {decrypt, std::nullopt, std::nullopt, "解密成功", "解密成功"},
      {archive, std::nullopt, std::nullopt, "解压成功", "解密成功"},
      {encrypt, E::source_not_opened, not_opened, "加密失败", "加密失败"},
      {encrypt, E::source_too_large, Message{"请不要尝试加密超过2G的大文件，这并没有被严格的检测过！", Icon::information},
       "加密失败", "加密失败"},
      {encrypt, E::target_not_created, Message{"创建临时文件失败，请确认有此文件夹的读写权限！", Icon::error}, "加密失败",
       "加密失败"},
      {encrypt, E::chunk_not_read, Message{"加密过程中出错,无法读入文件！", Icon::error}, "加密失败", "加密失败"},
      {encrypt, E::chunk_not_written, Message{"写出加密文件时出错！", Icon::error}, "加密失败", "加密失败"},
      {encrypt, E::trailer_not_confirmed, Message{"校验数据失败，加密没有完成！", Icon::error}, "加密失败", "加密失败"},
      {encrypt, E::target_kept, std::nullopt, kept, "加密失败"},
      {encrypt, A::not_packed, std::nullopt, "压缩失败", "压缩失败"},
      {decrypt, C::not_opened, not_opened, "解密失败", "解密失败"},
      {decrypt, C::not_encrypted, damaged, "解密失败", "解密失败"},
      {decrypt, C::wrong_password, Message{"您输入的密码错误！请重新输入或者尝试密码找回！", Icon::warning}, "解密失败",
       "解密失败"},
      {decrypt, D::source_not_opened, not_opened, "解密失败", "解密失败"},
      {decrypt, D::count_mismatch, Message{"原始文件出错！", Icon::warning}, "解密失败", "解密失败"},
      {decrypt, D::target_not_created, Message{"创建解密的文件失败，请确认你有此目录的操作权限！", Icon::error},
       "解密失败", "解密失败"},
      {decrypt, D::chunk_not_unsealed, Message{"解密过程中出错,解密进程失败！"}, "解密失败", "解密失败"},
      {decrypt, D::chunk_not_written, std::nullopt, "解密失败", "解密失败"},
      {decrypt, D::damaged, damaged, "解密失败", "解密失败"},
      {decrypt, D::keys_not_derived, Message{"内存不足，无法计算密钥！", Icon::error}, "解密失败", "解密失败"},
      {decrypt, C::keys_not_derived, Message{"内存不足，无法计算密钥！", Icon::error}, "解密失败", "解密失败"},
      {encrypt, E::keys_not_derived, Message{"内存不足，无法计算密钥！", Icon::error}, "加密失败", "加密失败"},
      {decrypt, D::target_kept, std::nullopt, kept, "解密失败"},
      {archive, C::wrong_password, Message{"您输入的密码错误！请重新输入或者尝试密码找回！", Icon::warning}, "解密失败",
       "解密失败"},
      {archive, D::target_kept, std::nullopt, "解密失败", "解密失败"},
      {archive, A::no_scratch, std::nullopt, "解密失败", "解密失败"},
      {archive, A::damaged, damaged, "解压失败", "解压失败"},
      {archive, A::target_kept, std::nullopt, kept, "解压失败"},
  };
  for (const Case& c : cases) {
    // The trace prints the variant's alternative index and the enumerator's integer value, so a
    // failing row can be told apart without enumerator names.
    SCOPED_TRACE(testing::Message() << "action " << static_cast<int>(c.action) << ", failure "
                                    << (c.failure ? std::to_string(c.failure->index()) + "/" +
                                                        std::to_string(std::visit([](auto f) { return static_cast<int>(f); },
                                                                                  *c.failure))
                                                  : "none"));
    // failure_message is only asked about failing rows, since a success has no failure to pass it.
    if (c.failure) {
      const auto message = failure_message(*c.failure);
      // Presence must match both ways; text and icon are only compared when both sides have a
      // message.
      EXPECT_EQ(message.has_value(), c.message.has_value());
      if (message && c.message) {
        EXPECT_EQ(message->text, c.message->text);
        EXPECT_EQ(message->icon, c.message->icon);
      }
    }
    // "object" is any name; only the action and the failure decide the status and log result.
    const RowResult result = row_result({c.action, "object", c.failure});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.line.result, c.log_result);
    // Every row logs under the file category, whatever its outcome.
    EXPECT_EQ(result.line.category, log::Category::file);
  }
}

}  // namespace
}  // namespace quillet::pages
