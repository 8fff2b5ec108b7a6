#include "log/log_page.h"

#include "ui/captioned_box.h"
#include "platform/files.h"
#include "ui/unsupported_name_box.h"

#include <cstddef>

namespace quillet::log {
namespace {

using platform::Icon;
using ui::Kind;

// In page coordinates; the group box "查看选项" is at 700, 6, 201 x 250.
constexpr ui::Rect hint_at{8, 8, 680, 20};
constexpr ui::Rect list_at{8, 32, 680, 400};
constexpr int filter_box_left = 716;
constexpr int filter_label_left = 736;
constexpr int filter_first_top = 36;
constexpr int filter_row_height = 42;
constexpr ui::Rect view_at{716, 272, 170, 30};
constexpr ui::Rect clear_at{716, 316, 170, 30};
constexpr ui::Rect export_at{716, 360, 170, 30};

struct FilterEntry {
  LogFilter filter;
  std::string_view caption;
};
constexpr std::array<FilterEntry, 5> filters{{
    {LogFilter::all, "查看全部日志"},
    {LogFilter::files, "只查看文件操作日志"},
    {LogFilter::texts, "只查看文本操作日志"},
    {LogFilter::splits, "只查看文件分割日志"},
    {LogFilter::settings, "只查看程序设置日志"},
}};

constexpr std::string_view hint = "提示：根据您的设置，超过一定数量的日志将无法显示";
constexpr std::string_view missing_message = "日志文件不存在，程序将创建日志文件...";
constexpr std::string_view empty_message = "目前日志为空！";
constexpr std::string_view over_limit_question =
    "日志数量超出设置中的最高限制，是否清理？\r\n如您希望保存更多日志内容，请前往设置中输入更高的日志条数！";
constexpr std::string_view over_limit_caption = "超出限制";
constexpr std::string_view clear_question = "即将清理日志文件，这个操作是不可逆的！\r\n是否继续清理日志文件？";
constexpr std::string_view clear_cancelled = "您取消了日志文件清理！";
constexpr std::string_view cleared_message = "清理日志文件成功！";
constexpr std::string_view clear_failed_message = "清理日志文件失败！";
constexpr std::string_view export_filter = "文本文件|*.txt";
constexpr std::string_view exported_message = "导出成功！";
constexpr std::string_view export_failed_message = "导出失败！";

}  // namespace

LogPage::LogPage(platform::Services& services, ActivityLog& log, ui::Container& page, const ui::Control& limit_box)
    : services_(services), log_(log), limit_box_(limit_box) {
  page.add(ui::control_spec(Kind::label, hint, hint_at));
  ui::ListSpec list;
  list.at = list_at;
  list.columns = {{"操作时间", 150}, {"操作对象", 350}, {"状态", 100}};
  list.name = "log_list";
  list.virtual_rows = true;
  list_ = &page.add_list(list);

  // Option buttons carry their caption in a label beside them; clicking either selects.
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const int top = filter_first_top + static_cast<int>(i) * filter_row_height;
    const LogFilter filter = filters[i].filter;
    filter_buttons_[i] = &ui::add_captioned_box(page,
                                                {.caption = filters[i].caption,
                                                 .box = {filter_box_left, top, 17, 20},
                                                 .label = {filter_label_left, top + 2, 150, 20},
                                                 .kind = Kind::option_button,
                                                 .box_caption = filters[i].caption},
                                                [this, filter] { select(filter); });
  }
  select(LogFilter::all);

  page.add(ui::control_spec(Kind::button, "查看日志", view_at)).on_click([this] { view(); });
  page.add(ui::control_spec(Kind::button, "清除日志", clear_at)).on_click([this] { clear(); });
  page.add(ui::control_spec(Kind::button, "导出日志到文本", export_at)).on_click([this] { export_rows(); });
}

void LogPage::select(LogFilter filter) {
  filter_ = filter;
  for (std::size_t i = 0; i < filters.size(); ++i) filter_buttons_[i]->set_checked(filters[i].filter == filter);
}

void LogPage::view() {
  if (!log_.exists()) {
    services_.boxes.inform(missing_message, Icon::information);
    (void)log_.rewrite_log_file(lines::log_created);
    return;
  }
  list_->clear();
  LogListing listing = lister_.view(log_, filter_);
  if (listing.line_count == 0) {
    services_.boxes.inform(empty_message, Icon::information);
    return;
  }
  list_->show_rows(std::move(listing.rows));

  // Every line counts against the limit, whatever the filter lists.
  const std::int32_t limit = limit_from_text(limit_box_.text());
  if (static_cast<std::int64_t>(listing.line_count) > limit &&
      services_.boxes.show(over_limit_question, over_limit_caption, Icon::information,
                           platform::Buttons::ok_cancel) == platform::Answer::ok) {
    clear_log_file();
  }
}

void LogPage::clear() {
  if (!services_.boxes.confirm(clear_question, Icon::question)) {
    services_.boxes.inform(clear_cancelled, Icon::warning);
    return;
  }
  clear_log_file();
}

void LogPage::clear_log_file() {
  if (log_.rewrite_log_file(lines::log_cleared)) {
    services_.boxes.inform(cleared_message, Icon::information);
  } else {
    services_.boxes.inform(clear_failed_message, Icon::warning);
  }
}

void LogPage::export_rows() {
  const auto path = services_.dialogs.save_file(export_filter, "");
  if (!path || platform::refuse_unsupported_name(services_.boxes, *path)) return;
  // The save dialog has asked before a file is replaced.
  const bool written =
      platform::write_whole_file(services_.files, *path, export_text(*list_), platform::Existing::replace);
  services_.boxes.inform(written ? exported_message : export_failed_message, Icon::information);
}

}  // namespace quillet::log
