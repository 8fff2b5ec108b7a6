// Every line the program writes to the activity log, as fixed pieces: the category, the action
// name where it is fixed, and the result.
#pragma once

#include <string_view>

namespace quillet::log {

enum class Category : char {
  file = 'a',         // file encryption and decryption
  text = 'b',         // text encryption and decryption
  split = 'c',        // file split
  settings = 'd',     // program settings, entry password, password recovery
  maintenance = '4',  // the log file itself
};

// A line whose object is supplied by the writer (a path, a text excerpt).
struct ObjectLine {
  Category category;
  std::string_view result;
  friend bool operator==(const ObjectLine&, const ObjectLine&) = default;
};

// A line whose object is a fixed action name.
struct FixedLine {
  Category category;
  std::string_view action;
  std::string_view result;
};

namespace lines {

// Batch file job; the object is a path.
inline constexpr ObjectLine file_encrypted{Category::file, "加密成功"};
inline constexpr ObjectLine file_encrypt_failed{Category::file, "加密失败"};
inline constexpr ObjectLine file_compress_failed{Category::file, "压缩失败"};
inline constexpr ObjectLine file_decrypted{Category::file, "解密成功"};
inline constexpr ObjectLine file_decrypt_failed{Category::file, "解密失败"};
inline constexpr ObjectLine file_unpack_failed{Category::file, "解压失败"};

// Text page; the object is built by text_object() from an excerpt.
inline constexpr ObjectLine text_done{Category::text, "已成功"};
inline constexpr std::string_view text_encrypted_action = "加密文本";
inline constexpr std::string_view text_decrypted_action = "解密文本";

// File split; the object is the source path.
inline constexpr ObjectLine split_done{Category::split, "分割成功"};
inline constexpr ObjectLine split_failed{Category::split, "分割失败"};

// General settings.
inline constexpr FixedLine update_check_on{Category::settings, "自动检查更新", "已开启"};
inline constexpr FixedLine update_check_off{Category::settings, "自动检查更新", "已取消"};
inline constexpr FixedLine save_window_on{Category::settings, "退出时记住窗口位置", "已选中"};
inline constexpr FixedLine save_window_off{Category::settings, "退出时记住窗口位置", "已取消"};
inline constexpr FixedLine save_page_on{Category::settings, "退出时记住当前选项卡", "已选中"};
inline constexpr FixedLine save_page_off{Category::settings, "退出时记住当前选项卡", "已取消"};

// Entry password.
inline constexpr FixedLine entry_password_set{Category::settings, "设置进入程序密码", "已设置"};
inline constexpr FixedLine entry_password_cleared{Category::settings, "设置进入程序密码", "已清除"};

// Password recovery.
inline constexpr FixedLine recovery_set{Category::settings, "设置密码找回功能", "已设置"};
inline constexpr FixedLine recovery_cleared{Category::settings, "设置密码找回功能", "已清除"};
inline constexpr FixedLine text_password_recovered{Category::settings, "找回文本加密密码操作", "已找回"};
inline constexpr FixedLine file_password_recovered{Category::settings, "找回文件加密密码操作", "已找回"};
// The remembered password could not be opened.
inline constexpr FixedLine text_password_not_recovered{Category::settings, "找回文本加密密码操作", "找回失败"};
inline constexpr FixedLine file_password_not_recovered{Category::settings, "找回文件加密密码操作", "找回失败"};

// Whole-file rewrites of the log.
inline constexpr std::string_view log_created = "创建日志文件";
inline constexpr std::string_view log_cleared = "清理日志文件";
inline constexpr std::string_view rewrite_result = "已成功";

}  // namespace lines
}  // namespace quillet::log
