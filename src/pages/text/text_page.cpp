/*
 * Builds the text page from the control table and wires its buttons to the methods here.
 * Encryption and decryption run as a job on job_: each reads the editor and both password boxes,
 * asks format for the result, writes it back into the editor and, unless the no-log box is
 * checked, adds a log line. Opening, saving and dropped files go through the name refusal and the
 * size-limited reader; dropped content asks before replacing a non-empty editor, while opening a
 * file replaces it without asking.
 */
#include "pages/text/text_page.h"

#include "format/text_actions.h"
#include "pages/text/text_files.h"
#include "pages/text/text_messages.h"
#include "ui/control_table.h"
#include "ui/unsupported_name_box.h"
#include "settings/key_settings.h"
#include "settings/remembered_password.h"

#include <array>
#include <memory>

namespace quillet::pages {
namespace {

using ui::Icon;
using ui::Kind;

// The dialog's types differ from is_text_file_name's endings: a .php or .htm file opens from here,
// but the same file dropped is refused.
constexpr std::string_view file_filter = "文本文档(*.txt;*.ini;*.html;*.htm;*.php)|*.txt;*.ini;*.html;*.htm;*.php";
constexpr std::string_view save_initial_name = "*.txt";

constexpr std::string_view replace_question = "当前的编辑框中有其他文本，是否清空当前文本并载入拖放的文本？";
constexpr std::string_view not_a_text_file = "貌似当前的文件并不是文本文件，程序将忽略这次拖放！";
constexpr std::string_view several_files = "一次只能拖放一个文本文件，程序将忽略这次拖放！";
constexpr std::string_view unreadable_file = "无法读取这个文件，编辑框中的文本保持不变！";
constexpr std::string_view file_too_large = "这个文件太大了，编辑框只能载入1MB以内的文本，编辑框中的文本保持不变！";
constexpr std::string_view save_failed = "保存文件失败，请检查目标位置是否可以写入！";
constexpr std::string_view encryption_not_started = "错误！启动文本加密线程失败！";
constexpr std::string_view decryption_not_started = "错误！启动文本解密线程失败！";
// Ties the limit to the 1MB named in file_too_large.
static_assert(max_text_file_size == std::int64_t{1} << 20, "the too-large message names the limit");

// Names of the controls that carry no caption of their own.
constexpr std::string_view editor_name = "text_editor";
constexpr std::string_view password_name = "text_password";
constexpr std::string_view repeat_name = "text_repeat";
constexpr std::string_view show_password_name = "text_show_password";
constexpr std::string_view no_log_name = "text_no_log";

// The editor fills the left side; the password boxes, options and buttons stand in a column on
// the right.
constexpr int column = 624;
// Each button pair fills the column exactly: 145 + 132 = 277.
constexpr int column_width = 277;

// The controls the page works with after creating them.
namespace role {
enum Role {
  editor, password, repeat, show_password, no_log, format_label, open_button, save_button, encrypt_button,
  decrypt_button, count
};
}  // namespace role

// In the order of making, which is the tab order (the reading order). Enter away from a button
// encrypts. Each check box shows no caption of its own: a label beside it carries the caption.
constexpr std::array<ui::ControlRow, 14> controls{{
    {Kind::multiline_edit, "", {8, 8, 604, 424}, role::editor, editor_name},
    {Kind::label, "提示：程序支持拖放文本文件到窗口(解密操作可以向下兼容)", {column, 8, column_width, 40}},
    {Kind::label, "请输入密码：", {column, 62, column_width, 22}},
    {Kind::edit, "", {column, 86, column_width, 24}, role::password, password_name, true},
    {Kind::label, "请重复输入密码：", {column, 122, column_width, 22}},
    {Kind::edit, "", {column, 146, column_width, 24}, role::repeat, repeat_name, true},
    {.kind = Kind::check_box, .caption = "显示密码", .at = {column, 186, 17, 20}, .role = role::show_password,
     .name = show_password_name, .label = {column + 19, 185, 90, 22}},
    {.kind = Kind::check_box, .caption = "本次不计入日志", .at = {column + 120, 186, 17, 20}, .role = role::no_log,
     .name = no_log_name, .label = {column + 139, 185, 130, 22}},
    {Kind::label, "提示：程序将随机选择加密算法", {column, 222, column_width, 22}},
    {Kind::label, "", {column, 304, column_width, 20}, role::format_label, "text_format"},
    {Kind::button, "打开文件", {column, 334, 132, 36}, role::open_button},
    {Kind::button, "保存文件", {column + 145, 334, 132, 36}, role::save_button},
    {.kind = Kind::button, .caption = "开始文本加密", .at = {column, 384, 132, 48}, .role = role::encrypt_button,
     .default_button = true},
    {Kind::button, "开始文本解密", {column + 145, 384, 132, 48}, role::decrypt_button},
}};

// A nullopt message, for a text that decrypts to nothing, shows no box.
void show_failure(ui::MessageBoxes& boxes, format::TextFailure failure, bool encrypting) {
  if (const auto message = text_failure_message(failure, encrypting)) boxes.inform(*message);
}

}  // namespace

TextPage::TextPage(ui::Services& services, log::ActivityLog& log, ui::Container& page, TextPageLinks links)
    : services_(services), log_(log), format_(links.format), job_(services.jobs) {
  // The handlers read editor_, passwords_ and the other members assigned below, so they must not
  // run before those assignments.
  const auto made = ui::build_controls<role::count>(page, controls,
                                              {{role::open_button, [this] { open_file(); }},
                                               {role::save_button, [this] { save_file(); }},
                                               {role::encrypt_button, [this] { start_job(true); }},
                                               {role::decrypt_button, [this] { start_job(false); }},
                                               {role::show_password, [this] { passwords_.follow_show_box(); }}});
  editor_ = made[role::editor];
  passwords_ = {made[role::password], made[role::repeat], made[role::show_password]};
  no_log_ = made[role::no_log];
  encrypt_button_ = made[role::encrypt_button];
  decrypt_button_ = made[role::decrypt_button];
  format_label_ = made[role::format_label];
  format_.follow([this](format::EncryptionFormat in_force) {
    format_label_->set_text(settings::format_in_force_text(in_force));
  });
}

// Both buttons go to the same job_, which encryption and decryption share; unlike the file page, a
// job that cannot start shows an error box.
void TextPage::start_job(bool encrypting) {
  const auto started = job_.start({encrypt_button_, decrypt_button_}, [this, encrypting](ui::JobScope&) {
    if (encrypting) {
      encrypt();
    } else {
      decrypt();
    }
  });
  if (started == ui::Job::Start::not_started) {
    services_.boxes.inform(encrypting ? encryption_not_started : decryption_not_started, Icon::error);
  }
}

void TextPage::encrypt() {
  // A cipher is picked anew for every encryption.
  const format::TextCipher cipher = format::random_text_cipher();
  const std::string text = editor_->text();
  const std::string password = passwords_.password->text();
  const std::string repeat = passwords_.repeat->text();
  const std::string key_seed = settings::key_texts_from(services_.settings).key_seed;
  // The key seed from settings and the format in force at this moment go into the request; a
  // failure leaves the editor untouched.
  const auto result = format::encrypt_request({text, password, repeat}, cipher, key_seed, format_.current());
  if (const auto* failure = std::get_if<format::TextFailure>(&result)) {
    show_failure(services_.boxes, *failure, true);
    return;
  }
  const std::string& encrypted = std::get<std::string>(result);
  editor_->set_text(encrypted);
  // The password is remembered only after the encryption succeeded.
  settings::remember_password(services_, settings::PasswordKind::text, password);
  // The line shows the start of the encrypted text: the plain text stays out of the log.
  if (!no_log_->checked()) {
    log_.insert_log_line(log::lines::text_done, log::text_object(log::lines::text_encrypted_action, encrypted));
  }
}

void TextPage::decrypt() {
  const std::string text = editor_->text();
  const std::string password = passwords_.password->text();
  const std::string repeat = passwords_.repeat->text();
  const std::string key_seed = settings::key_texts_from(services_.settings).key_seed;
  // Decryption passes no format, only the text, both passwords and the key seed.
  const auto result = format::decrypt_request({text, password, repeat}, key_seed);
  if (const auto* failure = std::get_if<format::TextFailure>(&result)) {
    show_failure(services_.boxes, *failure, false);
    return;
  }
  editor_->set_text(std::get<std::string>(result));
  if (!no_log_->checked()) {
    // text was read before the editor was replaced, so the log line shows the start of the
    // encrypted input, keeping the plain text out of the log as encrypt does.
    log_.insert_log_line(log::lines::text_done, log::text_object(log::lines::text_decrypted_action, text));
  }
}

std::optional<std::string> TextPage::load_text_file(const std::string& path) {
  // A too-large file and any other failure each get their own warning; the caller only sees
  // nothing.
  auto read = read_text_file(services_.files, path);
  if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
  const bool too_large = std::get<TextFileError>(read) == TextFileError::too_large;
  services_.boxes.inform(too_large ? file_too_large : unreadable_file, Icon::warning);
  return std::nullopt;
}

void TextPage::open_file() {
  const auto path = services_.dialogs.open_file(file_filter);
  if (!path || ui::refuse_unsupported_name(services_.boxes, *path)) return;
  // Unlike a drop, the opened file replaces the editor's text without asking.
  if (const auto text = load_text_file(*path)) editor_->set_text(*text);
}

void TextPage::save_file() {
  const auto path = services_.dialogs.save_file(file_filter, save_initial_name);
  if (!path || ui::refuse_unsupported_name(services_.boxes, *path)) return;
  // The save dialog has asked before a file is replaced.
  if (!platform::write_whole_file(services_.files, *path, editor_->text(), platform::Existing::replace)) {
    // A failed write leaves the editor as it was and only shows the error.
    services_.boxes.inform(save_failed, Icon::error);
  }
}

bool TextPage::replace_editor_text(const std::string& text) {
  // An empty editor takes the text without a question; otherwise a no leaves it unchanged.
  if (!editor_->text().empty() && !services_.boxes.confirm(replace_question, Icon::warning)) return false;
  editor_->set_text(text);
  return true;
}

void TextPage::drop_text(const std::string& text) { (void)replace_editor_text(text); }

void TextPage::drop_files(const std::string& dropped) {
  // Several files arrive with a line break after each path.
  if (dropped.find("\r\n") != std::string::npos) {
    services_.boxes.inform(several_files, Icon::information);
    return;
  }
  if (ui::refuse_unsupported_name(services_.boxes, dropped)) return;
  // Only names ending in the four endings pass, and the unsupported-name check has already run.
  if (!is_text_file_name(dropped)) {
    services_.boxes.inform(not_a_text_file, Icon::information);
    return;
  }
  // The file is read before the question, so an unreadable or too-large file shows its warning
  // without asking.
  if (const auto text = load_text_file(dropped)) (void)replace_editor_text(*text);
}

}  // namespace quillet::pages
