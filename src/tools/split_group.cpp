/*
 * Builds the split group's controls from one table and connects their clicks. A dialog pick or a
 * drop sets the source and fills the folder box with the source's folder, which the browse button
 * may then replace. The start button runs run_job as a background job. run_job checks both names,
 * then the inputs and the piece size with check_split_inputs, and splits the file, reporting
 * progress to the job's scope. It then logs success or failure in the activity log and, after a
 * success, offers to open the folder.
 */
#include "tools/split_group.h"

#include "ui/unsupported_name_box.h"
#include "tools/file_split.h"
#include "ui/control_table.h"

#include <array>

namespace quillet::tools {
namespace {

using ui::Icon;
using ui::Kind;

constexpr std::string_view all_files = "所有文件(*.*)|*.*";

// Offered piece sizes in KB. The size box's text is passed to check_split_inputs unparsed.
constexpr std::array<std::string_view, 6> piece_sizes{"200", "500", "1024", "2048", "5120", "10240"};

namespace role {
// The roles index the array build_controls returns, so count must stay last.
enum Role { source_box, open_button, folder_box, browse_button, size_box, start_button, count };
}  // namespace role

// In the group's coordinates.
constexpr std::array<ui::ControlRow, 11> controls{{
    {Kind::label, "即将分割的文件：", {14, 22, 200, 20}},
    {Kind::edit, "", {14, 44, 316, 24}, role::source_box, "split_source"},
    {Kind::button, "打开文件", {338, 43, 92, 26}, role::open_button, "split_open"},
    {Kind::label, "存放文件的目录：", {14, 76, 200, 20}},
    {Kind::edit, "", {14, 98, 316, 24}, role::folder_box, "split_folder"},
    {Kind::button, "浏览目录", {338, 97, 92, 26}, role::browse_button},
    {Kind::label, "提示：双击执行该目录下[文件名].bat，即可自动合并文件。", {14, 128, 416, 20}},
    {Kind::label, "每块文件大小为：", {14, 158, 112, 20}},
    {.kind = Kind::combo_box, .at = {128, 154, 80, 24}, .role = role::size_box, .name = "split_size",
     .items = piece_sizes},
    {Kind::label, "KB", {214, 158, 24, 20}},
    {Kind::button, "开始分割文件", {316, 152, 114, 28}, role::start_button},
}};

}  // namespace

SplitGroup::SplitGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group,
                       SplitGroupLinks links)
    : services_(services), log_(log), job_(services.jobs, &links.overlay) {
  const auto made = ui::build_controls<role::count>(
      group, controls,
      {{role::open_button,
        [this] {
          // A cancelled dialog leaves both boxes unchanged.
          if (const auto path = services_.dialogs.open_file(all_files)) take_source(*path);
        }},
       {role::browse_button, [this] { browse_folder(); }},
       {role::start_button, [this] { (void)job_.start({start_button_}, [this](ui::JobScope& scope) { run_job(scope); }); }}});
  source_box_ = made[role::source_box];
  folder_box_ = made[role::folder_box];
  size_box_ = made[role::size_box];
  start_button_ = made[role::start_button];
}

void SplitGroup::drop(const std::string& text) { take_source(text); }

void SplitGroup::take_source(const std::string& path) {
  source_box_->set_text(path);
  // The folder box is overwritten on every new source, so a folder browsed before it is replaced.
  folder_box_->set_text(services_.files.folder_of(path));
}

void SplitGroup::browse_folder() {
  // Any file picked in the wanted folder names it.
  if (const auto path = services_.dialogs.open_file(all_files)) folder_box_->set_text(services_.files.folder_of(*path));
}

void SplitGroup::run_job(ui::JobScope& scope) {
  const std::string source = source_box_->text();
  const std::string folder = folder_box_->text();
  // The names are checked in order, source first; the first one refused ends the job before the
  // file's size is read.
  for (const std::string* path : {&source, &folder}) {
    if (ui::refuse_unsupported_name(services_.boxes, *path)) return;
  }
  // The file's size is read here and passed in. On success check_split_inputs yields the int64
  // that split_file takes as the piece size.
  const auto checked = check_split_inputs(source, folder, size_box_->text(), services_.files.file_size(source));
  if (const auto* refusal = std::get_if<SplitRefusal>(&checked)) {
    // Only the incomplete refusal gets a warning icon; every other refusal is shown as
    // information.
    services_.boxes.inform(split_refusal_message(*refusal),
                           *refusal == SplitRefusal::incomplete ? Icon::warning : Icon::information);
    return;
  }
  const auto result = split_file(services_.files, source, folder, std::get<std::int64_t>(checked),
                                 [&scope](std::int64_t done, std::int64_t total) { scope.progress(done, total); });
  // A failure marks the scope failed, warns, and logs split_failed with the source, in that order.
  if (const auto* failure = std::get_if<SplitFailure>(&result)) {
    scope.failed();
    services_.boxes.inform(split_failure_message(*failure), Icon::warning);
    log_.insert_log_line(log::lines::split_failed, source);
    return;
  }
  // Success is logged before the question, so it is recorded whether or not the folder is opened.
  // The shell's result is ignored.
  log_.insert_log_line(log::lines::split_done, source);
  if (services_.boxes.confirm("分割文件完成！是否打开文件所在的文件夹？", Icon::information)) {
    (void)services_.shell.open(folder);
  }
}

}  // namespace quillet::tools
