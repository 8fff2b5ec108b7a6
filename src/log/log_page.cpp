/*
 * Builds the log page and answers its buttons: a virtual-row list, five option buttons whose
 * checked one sets filter_, and buttons to view, clear and export. Viewing hands log_ and filter_
 * to lister_, fills the list, then weighs the line count against the limit box. Clearing, an
 * accepted limit overrun and viewing a missing log all go through ActivityLog::rewrite_log_file,
 * which leaves a single line.
 */
#include "log/log_page.h"

#include "ui/control_table.h"
#include "ui/group.h"
#include "platform/files.h"
#include "ui/unsupported_name_box.h"

#include <cstddef>

namespace quillet::log {
namespace {

using ui::Icon;
using ui::Kind;

// The options group right of the list, which holds the filters, in its own coordinates.
constexpr ui::GroupFrame options_frame{"查看选项", {700, 6, 201, 250}};
constexpr int filter_first_top = 30;
constexpr int filter_row_height = 42;

constexpr std::string_view hint = "提示：根据您的设置，超过一定数量的日志将无法显示";

// The filters' option buttons, whose roles are their places in the table; then the buttons.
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
namespace role {
// Button roles continue after the filters' roles 0 to 4, so view_button is 5, clear_button 6,
// export_button 7 and count 8.
enum Role { view_button = filters.size(), clear_button, export_button, count };
}  // namespace role

// Option buttons carry their caption in a label beside them; clicking either selects.
constexpr ui::ControlRow filter_row(std::size_t i) {
  // Rows stack from 30 down in steps of 42: filter 0 at top 30, filter 4 at 30 + 4 × 42 = 198,
  // inside the group's height of 250.
  const int top = filter_first_top + static_cast<int>(i) * filter_row_height;
  return {.kind = Kind::option_button, .caption = filters[i].caption, .at = {16, top, 17, 20},
          .role = static_cast<int>(i), .label = {36, top + 2, 150, 20}, .box_caption = filters[i].caption};
}

// Above the list; the filters in the options group; the buttons below the group, on the page.
constexpr std::array<ui::ControlRow, 1> hint_row{{{Kind::label, hint, {8, 8, 680, 20}}}};
// Each row's role is its index, so this order must match filters; select reads filter_buttons_ by
// that same index.
constexpr std::array<ui::ControlRow, 5> filter_rows{{
    filter_row(0),
    filter_row(1),
    filter_row(2),
    filter_row(3),
    filter_row(4),
}};
constexpr std::array<ui::ControlRow, 3> buttons{{
    {.kind = Kind::button, .caption = "查看日志", .at = {716, 272, 170, 30}, .role = role::view_button,
     .default_button = true},
    {Kind::button, "清除日志", {716, 316, 170, 30}, role::clear_button},
    {Kind::button, "导出日志到文本", {716, 360, 170, 30}, role::export_button},
}};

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

LogPage::LogPage(ui::Services& services, ActivityLog& log, ui::Container& page, LogPageLinks links)
    : services_(services), log_(log), limit_box_(links.limit_box) {
  ui::Group options(page, options_frame);
  (void)ui::build_controls<0>(page, hint_row);
  ui::ListSpec list;
  list.at = {8, 32, 680, 400};
  list.columns = {{"操作时间", 150}, {"操作对象", 350}, {"状态", 100}};
  list.name = "log_list";
  list.virtual_rows = true;
  list_ = &page.add_list(list);

  filter_buttons_ = ui::build_controls<filters.size()>(options, filter_rows,
                                                       {{0, [this] { select(filters[0].filter); }},
                                                        {1, [this] { select(filters[1].filter); }},
                                                        {2, [this] { select(filters[2].filter); }},
                                                        {3, [this] { select(filters[3].filter); }},
                                                        {4, [this] { select(filters[4].filter); }}});
  (void)ui::build_controls<role::count>(page, buttons,
                                        {{role::view_button, [this] { view(); }},
                                         {role::clear_button, [this] { clear(); }},
                                         {role::export_button, [this] { export_rows(); }}});
  // Checks "all" at the start, so filter_ and the buttons agree before any click.
  select(LogFilter::all);
}

void LogPage::select(LogFilter filter) {
  filter_ = filter;
  // Every button is set, so exactly one stays checked: the one whose filter equals the new one.
  for (std::size_t i = 0; i < filters.size(); ++i) filter_buttons_[i]->set_checked(filters[i].filter == filter);
}

void LogPage::view() {
  // A missing log is created with its single "created" line instead of being listed; the rewrite's
  // result is not checked, and the list shows nothing until the next view.
  if (!log_.exists()) {
    services_.boxes.inform(missing_message, Icon::information);
    (void)log_.rewrite_log_file(lines::log_created);
    return;
  }
  // Cleared before the empty check, so a log emptied since the last view leaves no old rows
  // behind.
  list_->clear();
  LogListing listing = lister_.view(log_, filter_);
  // line_count counts every line of the log, so this message comes only for a log with no lines,
  // not for a filter that matches none.
  if (listing.line_count == 0) {
    services_.boxes.inform(empty_message, Icon::information);
    return;
  }
  list_->show_rows(std::move(listing.rows));

  // Every line counts against the limit, whatever the filter lists. A limit box that holds no
  // number sets no limit: a key pressed there by mistake must not lead to clearing the log.
  const std::optional<std::int32_t> limit = limit_from_text(limit_box_.text());
  // The count is widened to a signed 64-bit value so it compares with the signed limit as a
  // number: with a limit of 100, 101 lines ask and 100 do not.
  if (limit && static_cast<std::int64_t>(listing.line_count) > *limit &&
      services_.boxes.show(over_limit_question, over_limit_caption, Icon::information,
                           ui::Buttons::ok_cancel) == ui::Answer::ok) {
    // Only the file is replaced; the list keeps the rows it just showed.
    clear_log_file();
  }
}

void LogPage::clear() {
  // Declining leaves the log as it is and says so with a warning.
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
  // Nothing is written when the dialog is cancelled or the chosen name is refused.
  if (!path || ui::refuse_unsupported_name(services_.boxes, *path)) return;
  // The save dialog has asked before a file is replaced.
  const bool written =
      platform::write_whole_file(services_.files, *path, export_text(*list_), platform::Existing::replace);
  // Both outcomes use the information icon; only the text tells them apart.
  services_.boxes.inform(written ? exported_message : export_failed_message, Icon::information);
}

}  // namespace quillet::log
