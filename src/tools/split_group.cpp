#include "tools/split_group.h"

#include "ui/unsupported_name_box.h"
#include "tools/file_split.h"

namespace quillet::tools {
namespace {

using platform::Icon;
using ui::Kind;

constexpr std::string_view all_files = "所有文件(*.*)|*.*";

// Page coordinates, inside the group box at (460, 6), 441 x 196.
constexpr ui::Rect source_caption_at{474, 28, 200, 20};
constexpr ui::Rect source_box_at{474, 50, 316, 24};
constexpr ui::Rect open_at{798, 49, 92, 26};
constexpr ui::Rect folder_caption_at{474, 82, 200, 20};
constexpr ui::Rect folder_box_at{474, 104, 316, 24};
constexpr ui::Rect browse_at{798, 103, 92, 26};
constexpr ui::Rect hint_at{474, 134, 416, 20};
constexpr ui::Rect size_caption_at{474, 164, 112, 20};
constexpr ui::Rect size_box_at{588, 160, 80, 24};
constexpr ui::Rect unit_at{674, 164, 24, 20};
constexpr ui::Rect start_at{776, 158, 114, 28};

}  // namespace

SplitGroup::SplitGroup(platform::Services& services, log::ActivityLog& log, ui::Container& page,
                       const ui::ProgressSink& overlay)
    : services_(services), log_(log), job_(services.jobs, &overlay) {
  page.add(ui::control_spec(Kind::label, "即将分割的文件：", source_caption_at));
  source_box_ = &page.add(ui::control_spec(Kind::edit, "", source_box_at, "split_source"));
  page.add(ui::control_spec(Kind::button, "打开文件", open_at, "split_open")).on_click([this] {
    if (const auto path = services_.dialogs.open_file(all_files)) take_source(*path);
  });
  page.add(ui::control_spec(Kind::label, "存放文件的目录：", folder_caption_at));
  folder_box_ = &page.add(ui::control_spec(Kind::edit, "", folder_box_at, "split_folder"));
  page.add(ui::control_spec(Kind::button, "浏览目录", browse_at)).on_click([this] { browse_folder(); });
  page.add(ui::control_spec(Kind::label, "提示：双击执行该目录下[文件名].bat，即可自动合并文件。", hint_at));
  page.add(ui::control_spec(Kind::label, "每块文件大小为：", size_caption_at));
  auto size = ui::control_spec(Kind::combo_box, "", size_box_at, "split_size");
  size.items = {"200", "500", "1024", "2048", "5120", "10240"};
  size_box_ = &page.add(size);
  page.add(ui::control_spec(Kind::label, "KB", unit_at));
  start_button_ = &page.add(ui::control_spec(Kind::button, "开始分割文件", start_at));
  // A job that cannot start leaves the group as it was, without a word.
  start_button_->on_click([this] { (void)job_.start({start_button_}, [this](ui::JobScope& scope) { run_job(scope); }); });
}

void SplitGroup::drop(const std::string& text) { take_source(text); }

void SplitGroup::take_source(const std::string& path) {
  source_box_->set_text(path);
  folder_box_->set_text(services_.files.folder_of(path));
}

void SplitGroup::browse_folder() {
  // Any file picked in the wanted folder names it.
  if (const auto path = services_.dialogs.open_file(all_files)) folder_box_->set_text(services_.files.folder_of(*path));
}

void SplitGroup::run_job(ui::JobScope& scope) {
  const std::string source = source_box_->text();
  const std::string folder = folder_box_->text();
  for (const std::string* path : {&source, &folder}) {
    if (platform::refuse_unsupported_name(services_.boxes, *path)) return;
  }
  const auto checked = check_split_inputs(source, folder, size_box_->text(), services_.files.file_size(source));
  if (const auto* refusal = std::get_if<SplitRefusal>(&checked)) {
    services_.boxes.inform(split_refusal_message(*refusal),
                           *refusal == SplitRefusal::incomplete ? Icon::warning : Icon::information);
    return;
  }
  const auto result = split_file(services_.files, source, folder, std::get<std::int64_t>(checked),
                                 [&scope](std::int64_t done, std::int64_t total) { scope.progress(done, total); });
  if (const auto* failure = std::get_if<SplitFailure>(&result)) {
    services_.boxes.inform(split_failure_message(*failure), Icon::warning);
    log_.insert_log_line(log::lines::split_failed, source);
    return;
  }
  log_.insert_log_line(log::lines::split_done, source);
  if (services_.boxes.confirm("分割文件完成！是否打开文件所在的文件夹？", Icon::information)) {
    (void)services_.shell.open(folder);
  }
}

}  // namespace quillet::tools
