// Reading the activity log back for the log page: which lines are listed, their cells, the line
// limit and the export text.
//
// The log is split into lines at "\r\n" and a line into fields at "|" in the same way: a byte with
// its high bit set always takes the byte after it along (so the second byte of a GBK character is
// never a separator), each separator ends a piece (possibly empty), and what follows the last
// separator is a piece only when it is not empty.
#pragma once

#include "log/activity_log.h"
#include "log/log_lines.h"
#include "ui/widgets.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::log {

// Which lines the log page lists.
enum class LogFilter {
  all,       // every line with four fields
  files,     // category a
  texts,     // category b
  splits,    // category c
  settings,  // category d
};

struct LogListing;
class LogLister;

// The date, object and result of the listed lines, in the order of the file. Holds the log's
// text; a list asks it for the cells it shows.
class LogRows final : public ui::RowSource {
public:
  int row_count() const override { return static_cast<int>(rows_.size()); }
  // Column 0 the date, 1 the object, 2 the result; empty outside the rows and columns.
  std::string cell(int row, int column) const override;

private:
  friend LogListing list_log(std::string text, LogFilter filter);
  friend class LogLister;
  // Lists text_ into rows_; returns the number of lines.
  std::size_t list(LogFilter filter);

  // Offsets of the date, the object and the result, and the end of the result.
  struct Row {
    std::size_t begin[3];
    std::size_t end;
  };
  std::string text_;
  std::vector<Row> rows_;
};

struct LogListing {
  // Every line of the log, the empty ones and the ones not listed included.
  std::size_t line_count = 0;
  std::shared_ptr<const LogRows> rows;
};

// Lists the log's text up to its first zero byte.
[[nodiscard]] LogListing list_log(std::string text, LogFilter filter);

// Reads and lists the log for the log page. The memory of a listing is used again by the next
// one once no list shows it any more, so that viewing a log of fifty megabytes again does not
// take as much fresh memory each time.
class LogLister {
public:
  // A log that cannot be read lists as an empty one.
  [[nodiscard]] LogListing view(const ActivityLog& log, LogFilter filter);

private:
  std::shared_ptr<LogRows> last_;
};

// The line limit a log-limit box holds: its text when that is nothing but ASCII digits, one at
// least, held within 32 bits. Any other text (an empty box among them) is no limit.
[[nodiscard]] std::optional<std::int32_t> limit_from_text(std::string_view text);

// "时间：" date "|内容：" object "|状态：" result "\r\n\r\n" for each row of the list, top to bottom.
[[nodiscard]] std::string export_text(const ui::ReportList& list);

}  // namespace quillet::log
