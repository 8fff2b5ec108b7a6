/*
 * Builds the file page: the queue list first, then the controls from the table, whose handlers
 * send every button and menu item through this class's methods to FileQueue. Added paths go
 * through FileQueue::add, and the paths it leaves out as duplicates come back here to be shown in
 * one information box. The chosen format is followed, so the label and the queue's encrypt
 * statuses change with it. The start button hands a body to job_, which gathers the batch's
 * controls and a password recorder and runs run_batch_job with the format current at that moment.
 */
#include "pages/files/file_page.h"

#include "pages/files/batch_job.h"
#include "ui/control_table.h"
#include "settings/remembered_password.h"

#include <array>

namespace quillet::pages {
namespace {

using ui::Icon;
using ui::Kind;

constexpr std::string_view hint = "提示：可批量拖放文件到窗口，程序自动判断加密或解密；批量操作时密码需一致。";
constexpr std::string_view nothing_selected = "请先选择一行吧...";
constexpr std::string_view any_file_filter = "所有文件(*.*)|*.*";

ui::ListSpec queue_list() {
  ui::ListSpec list;
  list.at = {8, 31, 615, 401};
  list.name = "file_queue";
  // The column order must match the queue_column indices (number 0, path 1, size 2, status 3),
  // since FileQueue reads and writes cells by those numbers.
  list.columns = {{"序号", 42}, {"文件名", 350}, {"文件大小", 100}, {"状态", 100}};
  list.text = ui::theme::light_text;
  list.background = ui::theme::background;
  return list;
}

// The queue fills the left side; the password boxes, options and buttons stand in a column on the
// right.
constexpr int column = 645;
// The paired buttons and the second check box fill the column exactly: 110 + 137 = 247, and 134 +
// 113 = 247.
constexpr int column_width = 247;

// The controls the page works with after creating them.
namespace role {
// Each role is an index into the array build_controls returns, and count, kept last, is its size,
// so a new role goes before count.
enum Role {
  password, repeat, show_password, no_log, compress, format_label, add_button, start_button, remove_button,
  remove_all_button, count
};
}  // namespace role

// In the order of making, which is the tab order (the reading order). Enter away from a button
// starts the job. Each check box shows no caption of its own: a label beside it carries the
// caption.
constexpr std::array<ui::ControlRow, 13> controls{{
    {Kind::label, hint, {8, 6, 615, 22}},
    {Kind::label, "请输入密码：", {column, 31, column_width, 20}},
    {Kind::edit, "", {column, 53, column_width, 26}, role::password, "file_password", true},
    {Kind::label, "请重复输入密码：", {column, 91, column_width, 20}},
    {Kind::edit, "", {column, 113, column_width, 26}, role::repeat, "file_password_repeat", true},
    {.kind = Kind::check_box, .caption = "显示密码", .at = {column, 155, 17, 20}, .role = role::show_password,
     .name = "file_show_password", .label = {column + 19, 154, 90, 22}},
    {.kind = Kind::check_box, .caption = "本次不计入日志", .at = {column + 115, 155, 17, 20}, .role = role::no_log,
     .name = "file_no_log", .label = {column + 134, 154, 113, 22}},
    {.kind = Kind::check_box, .caption = "加密前压缩文件", .at = {column, 183, 17, 20}, .role = role::compress,
     .name = "file_compress", .label = {column + 19, 182, 130, 22}},
    {Kind::label, "", {column, 277, column_width, 20}, role::format_label, "file_format"},
    {Kind::button, "添加文件", {column, 303, 96, 48}, role::add_button},
    {.kind = Kind::button, .caption = "开始加解密", .at = {column + 110, 303, 137, 48}, .role = role::start_button,
     .default_button = true},
    {Kind::button, "移去文件", {column, 362, 96, 48}, role::remove_button},
    {Kind::button, "移去全部文件", {column + 110, 362, 137, 48}, role::remove_all_button},
}};

}  // namespace

FilePage::FilePage(ui::Services& services, log::ActivityLog& log, ui::Container& page, FilePageLinks links)
    : services_(services),
      log_(log),
      window_(links.window),
      format_(links.format),
      job_(services.jobs, &links.overlay),
      list_(&page.add_list(queue_list())),
      queue_(*list_, links.queue_paths, services.files) {
  // The handlers read passwords_ and the members assigned below, so they must not run before those
  // assignments; the menu items below reuse the same methods.
  const auto made = ui::build_controls<role::count>(page, controls,
                                                    {{role::add_button, [this] { add_from_dialog(); }},
                                                     {role::start_button, [this] { start_job(); }},
                                                     {role::remove_button, [this] { remove_selected(); }},
                                                     {role::remove_all_button, [this] { remove_all(); }},
                                                     {role::show_password, [this] { passwords_.follow_show_box(); }}});
  passwords_ = {made[role::password], made[role::repeat], made[role::show_password]};
  no_log_ = made[role::no_log];
  compress_ = made[role::compress];
  start_ = made[role::start_button];
  format_label_ = made[role::format_label];
  // Each format change relabels the page and lets the queue relabel its rows waiting to be
  // encrypted.
  format_.follow([this](format::EncryptionFormat in_force) {
    format_label_->set_text(settings::format_in_force_text(in_force));
    queue_.follow_format(in_force);
  });

  window_.add_menu(std::string(file_queue_menu), {
                                                     {"删除文件", [this] { remove_selected(); }},
                                                     {"添加文件", [this] { add_from_dialog(); }},
                                                     {"全部删除", [this] { remove_all(); }},
                                                 });
  // The menu is found by the name it was added under above, so both calls must use
  // file_queue_menu.
  list_->on_right_click([this] { window_.show_menu(std::string(file_queue_menu)); });
}

void FilePage::add_dropped(const std::string& text) {
  std::string listed;
  // Every left-out path is followed by "\r\n", the form duplicates_message expects, so one box
  // lists all duplicates of a drop; with none, no box shows.
  for (const auto& path : queue_.add(dropped_paths(text), AddedBy::drop)) listed.append(path).append("\r\n");
  if (!listed.empty()) services_.boxes.inform(duplicates_message(listed), Icon::information);
}

void FilePage::add_command_line(const std::vector<std::string>& paths) {
  (void)queue_.add(paths, AddedBy::command_line);
}

void FilePage::add_from_dialog() {
  const auto path = services_.dialogs.open_file(any_file_filter);
  if (!path) return;
  if (!queue_.add({*path}, AddedBy::dialog).empty()) {
    // The single path goes to duplicates_message bare, without "\r\n", which it also accepts.
    services_.boxes.inform(duplicates_message(*path), Icon::information);
  }
}

void FilePage::remove_selected() {
  if (!queue_.remove_selected()) services_.boxes.inform(nothing_selected, Icon::information);
}

void FilePage::remove_all() { queue_.remove_all(); }

void FilePage::start_job() {
  // A job that cannot start leaves the page as it was, without a word.
  (void)job_.start({start_}, [this](ui::JobScope& scope) {
    const BatchControls job_controls{window_, *list_, *passwords_.password, *passwords_.repeat, *no_log_, *compress_};
    // A recorder is made for each run, and run_batch_job calls the lambda with a password to
    // remember it; format_.current() is read once here, so every file of the batch uses the same
    // format.
    settings::PasswordRecorder passwords(services_, settings::PasswordKind::file);
    run_batch_job(services_, log_, job_controls, format_.current(), scope,
                  [&passwords](const std::string& password) { passwords.remember(password); });
  });
}

}  // namespace quillet::pages
