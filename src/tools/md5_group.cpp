#include "tools/md5_group.h"

#include "ui/captioned_box.h"
#include "ui/unsupported_name_box.h"
#include "text/gbk.h"
#include "tools/file_md5.h"

namespace quillet::tools {
namespace {

using platform::Icon;
using ui::Kind;

constexpr std::string_view all_files = "所有文件(*.*)|*.*";

// Page coordinates, inside the group box at (8, 6), 440 x 196.
constexpr ui::Rect hint_at{22, 30, 410, 20};
constexpr ui::Rect caption_at{22, 62, 200, 20};
constexpr ui::Rect box_at{22, 84, 412, 24};
constexpr ui::Rect upper_box_at{22, 124, 17, 20};
constexpr ui::Rect upper_caption_at{42, 125, 120, 20};
constexpr ui::Rect open_at{212, 158, 100, 28};
constexpr ui::Rect start_at{324, 158, 110, 28};

}  // namespace

Md5Group::Md5Group(platform::Services& services, ui::Container& page, const ui::ProgressSink& overlay)
    : services_(services), job_(services.jobs, &overlay) {
  page.add(ui::control_spec(Kind::label, "提示：请在打开文件或拖放文件后单击“计算MD5”按钮", hint_at));
  page.add(ui::control_spec(Kind::label, "得到的MD5值：", caption_at));
  box_ = &page.add(ui::control_spec(Kind::edit, "", box_at, "md5_box"));
  upper_box_ = &ui::add_captioned_box(page, {"以大写字母显示", upper_box_at, upper_caption_at, "md5_upper"},
                                      [this] { change_case(); });
  page.add(ui::control_spec(Kind::button, "打开文件", open_at, "md5_open")).on_click([this] { open_file(); });
  start_button_ = &page.add(ui::control_spec(Kind::button, "计算MD5", start_at));
  // A job that cannot start leaves the group as it was, without a word.
  start_button_->on_click([this] { (void)job_.start({start_button_}, [this](ui::JobScope& scope) { run_job(scope); }); });
}

void Md5Group::drop(const std::string& text) { box_->set_text(text); }

void Md5Group::open_file() {
  if (const auto path = services_.dialogs.open_file(all_files)) box_->set_text(*path);
}

void Md5Group::change_case() {
  const std::string now = box_->text();
  box_->set_text(upper_box_->checked() ? text::to_upper_ascii(now) : text::to_lower_ascii(now));
}

void Md5Group::run_job(ui::JobScope& scope) {
  const std::string path = box_->text();
  if (path.empty()) {
    services_.boxes.inform("请先打开或拖放一个文件！", Icon::information);
    return;
  }
  if (platform::refuse_unsupported_name(services_.boxes, path)) return;
  const auto result =
      file_md5(services_.files, path, [&scope](std::int64_t done, std::int64_t total) { scope.progress(done, total); });
  if (const auto* failure = std::get_if<Md5Failure>(&result)) {
    services_.boxes.inform(md5_failure_message(*failure), Icon::warning);
    return;
  }
  const auto& digest = std::get<std::string>(result);
  box_->set_text(upper_box_->checked() ? text::to_upper_ascii(digest) : digest);
}

}  // namespace quillet::tools
