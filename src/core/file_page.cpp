/*
 * Builds the file page: the queue list, two masked password fields, option check boxes, buttons
 * and a right-click menu. Files come from a drop, the command line or an open dialog, and all go
 * into queue_, which returns the paths it refused as duplicates. Starting launches run_batch_job
 * as a background job, with references to this page's controls. An encryption in that job then
 * stores the password as the remembered file password.
 */
#include "core/file_page.h"

#include "core/batch_job.h"
#include "settings/remembered_password.h"

namespace quillet::core {
namespace {

using platform::Icon;
using ui::Kind;

constexpr std::string_view hint = "提示：可批量拖放文件到窗口，程序自动判断加密或解密；批量操作时密码需一致。";
constexpr std::string_view add_caption = "添加文件";
constexpr std::string_view remove_caption = "移去文件";
constexpr std::string_view remove_all_caption = "移去全部文件";
constexpr std::string_view start_caption = "开始加解密";
constexpr std::string_view nothing_selected = "请先选择一行吧...";
constexpr std::string_view any_file_filter = "所有文件(*.*)|*.*";

// The list has four columns: number, file name, file size and status. It shows light text on a
// dark background.
ui::ListSpec queue_list() {
  ui::ListSpec spec;
  spec.at = {8, 31, 615, 401};
  spec.name = "file_queue";
  spec.columns = {{"序号", 42}, {"文件名", 350}, {"文件大小", 100}, {"状态", 100}};
  spec.text = {236, 236, 236};
  spec.background = {21, 27, 31};
  return spec;
}

// Password fields start masked; the show-password box switches them.
ui::ControlSpec masked_edit(ui::Rect at, std::string_view name) {
  auto spec = ui::control_spec(Kind::edit, "", at, name);
  spec.masked = true;
  return spec;
}

}  // namespace

FilePage::FilePage(platform::Services& services, log::ActivityLog& log, ui::Window& window, ui::Container& page,
                   const ui::BusyOverlay& overlay, std::set<std::string>& queue_paths)
    : services_(services),
      log_(log),
      window_(window),
      overlay_(overlay),
      list_(&page.add_list(queue_list())),
      queue_(*list_, queue_paths, services.files) {
  page.add(ui::control_spec(Kind::label, hint, {8, 6, 615, 22}));
  page.add(ui::control_spec(Kind::label, "请输入密码：", {645, 31, 247, 20}));
  password_ = &page.add(masked_edit({645, 53, 247, 26}, "file_password"));
  page.add(ui::control_spec(Kind::label, "请重复输入密码：", {645, 91, 247, 20}));
  repeat_ = &page.add(masked_edit({645, 113, 247, 26}, "file_password_repeat"));
  show_password_ = &page.add(ui::control_spec(Kind::check_box, "显示密码", {645, 153, 100, 22}));
  no_log_ = &page.add(ui::control_spec(Kind::check_box, "本次不计入日志", {760, 153, 132, 22}));
  compress_ = &page.add(ui::control_spec(Kind::check_box, "加密前压缩文件", {645, 181, 247, 22}));
  page.add(ui::control_spec(Kind::button, add_caption, {645, 303, 96, 48})).on_click([this] { add_from_dialog(); });
  // Only the start button is kept as a pointer, because the job needs it in BatchControls.
  start_ = &page.add(ui::control_spec(Kind::button, start_caption, {755, 303, 137, 48}));
  page.add(ui::control_spec(Kind::button, remove_caption, {645, 362, 96, 48})).on_click([this] { remove_selected(); });
  page.add(ui::control_spec(Kind::button, remove_all_caption, {755, 362, 137, 48})).on_click([this] { remove_all(); });

  show_password_->on_click([this] { show_passwords(); });
  start_->on_click([this] { start_job(); });
  // The menu is registered by name here and shown by name on a right click in the list.
  window_.add_menu(std::string(file_queue_menu), {
                                                     {"删除文件", [this] { remove_selected(); }},
                                                     {"添加文件", [this] { add_from_dialog(); }},
                                                     {"全部删除", [this] { remove_all(); }},
                                                 });
  list_->on_right_click([this] { window_.show_menu(std::string(file_queue_menu)); });
}

void FilePage::add_dropped(const std::string& text) {
  std::string listed;
  // add returns the paths it did not add. Each is listed on its own CRLF-ended line, and one
  // message covers them all.
  for (const auto& path : queue_.add(dropped_paths(text), AddedBy::drop)) listed.append(path).append("\r\n");
  if (!listed.empty()) services_.boxes.inform(duplicates_message(listed), Icon::information);
}

void FilePage::add_command_line(const std::vector<std::string>& paths) {
  (void)queue_.add(paths, AddedBy::command_line);
}

void FilePage::add_from_dialog() {
  const auto path = services_.dialogs.open_file(any_file_filter);
  // A cancelled dialog adds nothing.
  if (!path) return;
  if (!queue_.add({*path}, AddedBy::dialog).empty()) {
    services_.boxes.inform(duplicates_message(*path), Icon::information);
  }
}

void FilePage::remove_selected() {
  // remove_selected reports false when no row is selected, and the user is told to pick one.
  if (!queue_.remove_selected()) services_.boxes.inform(nothing_selected, Icon::information);
}

void FilePage::remove_all() { queue_.remove_all(); }

void FilePage::show_passwords() {
  // A checked box means the passwords are shown in plain text, so both fields lose their mask
  // together.
  const bool masked = !show_password_->checked();
  password_->set_masked(masked);
  repeat_->set_masked(masked);
}

void FilePage::start_job() {
  (void)services_.jobs.launch([this] {
    // The controls are gathered inside the job, and the lambda captures this. The page and its
    // controls must therefore exist for as long as the job runs.
    const BatchControls controls{*list_, *password_, *repeat_, *no_log_, *compress_, *start_, overlay_};
    run_batch_job(services_, log_, controls, [this](const std::string& password) { remember_password(password); });
  });
}

void FilePage::remember_password(const std::string& password) {
  // Stored under the file kind, apart from other remembered passwords.
  settings::remember_password(services_, settings::PasswordKind::file, password);
}

}  // namespace quillet::core
