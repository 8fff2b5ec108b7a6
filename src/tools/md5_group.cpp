/*
 * Builds the MD5 group's controls from one table and connects their clicks. The file dialog or a
 * drop puts a path in the box, and the start button runs run_job as a background job that replaces
 * that path with its digest. The check box recases whatever the box shows at that moment. So the
 * same box holds first the path and then the digest.
 */
#include "tools/md5_group.h"

#include "ui/control_table.h"
#include "ui/unsupported_name_box.h"
#include "text/gbk.h"
#include "tools/file_md5.h"

#include <array>

namespace quillet::tools {
namespace {

using ui::Icon;
using ui::Kind;

constexpr std::string_view all_files = "所有文件(*.*)|*.*";

// In the group's coordinates.
constexpr ui::Rect upper_box_at{14, 118, 17, 20};

namespace role {
// The roles index the array build_controls returns, so count must stay last to equal the number of
// roles.
enum Role { box, upper_box, open_button, start_button, count };
}  // namespace role

// The check box has a label of its own at label, so its clicks go through add_captioned_box, and
// change_case runs with the box already ticked or unticked.
constexpr std::array<ui::ControlRow, 6> controls{{
    {Kind::label, "提示：请在打开文件或拖放文件后单击“计算MD5”按钮", {14, 24, 410, 20}},
    {Kind::label, "得到的MD5值：", {14, 56, 200, 20}},
    {Kind::edit, "", {14, 78, 412, 24}, role::box, "md5_box"},
    {.kind = Kind::check_box, .caption = "以大写字母显示", .at = upper_box_at, .role = role::upper_box,
     .name = "md5_upper", .label = {34, 119, 120, 20}},
    {Kind::button, "打开文件", {204, 152, 100, 28}, role::open_button, "md5_open"},
    {Kind::button, "计算MD5", {316, 152, 110, 28}, role::start_button},
}};

}  // namespace

Md5Group::Md5Group(ui::Services& services, ui::Container& group, Md5GroupLinks links)
    : services_(services), job_(services.jobs, &links.overlay) {
  // The start handler reads start_button_ only when clicked, after it is assigned below. The
  // result of job_.start is discarded.
  const auto made = ui::build_controls<role::count>(
      group, controls,
      {{role::upper_box, [this] { change_case(); }},
       {role::open_button, [this] { open_file(); }},
       {role::start_button, [this] { (void)job_.start({start_button_}, [this](ui::JobScope& scope) { run_job(scope); }); }}});
  box_ = made[role::box];
  upper_box_ = made[role::upper_box];
  start_button_ = made[role::start_button];
}

void Md5Group::drop(const std::string& text) { box_->set_text(text); }

void Md5Group::open_file() {
  if (const auto path = services_.dialogs.open_file(all_files)) box_->set_text(*path);
}

// Works on whatever text the box holds, path or digest alike.
void Md5Group::change_case() {
  const std::string now = box_->text();
  box_->set_text(upper_box_->checked() ? text::to_upper_ascii(now) : text::to_lower_ascii(now));
}

void Md5Group::run_job(ui::JobScope& scope) {
  const std::string path = box_->text();
  // An empty path is refused before the name check and before any file is read.
  if (path.empty()) {
    services_.boxes.inform("请先打开或拖放一个文件！", Icon::information);
    return;
  }
  if (ui::refuse_unsupported_name(services_.boxes, path)) return;
  const auto result =
      file_md5(services_.files, path, [&scope](std::int64_t done, std::int64_t total) { scope.progress(done, total); });
  // On failure the scope is marked failed before the warning, and the box keeps the path.
  if (const auto* failure = std::get_if<Md5Failure>(&result)) {
    scope.failed();
    services_.boxes.inform(md5_failure_message(*failure), Icon::warning);
    return;
  }
  const auto& digest = std::get<std::string>(result);
  // The digest is shown as file_md5 returned it unless upper case is ticked.
  box_->set_text(upper_box_->checked() ? text::to_upper_ascii(digest) : digest);
}

}  // namespace quillet::tools
