#include "log/log_view.h"

#include <algorithm>
#include <limits>

namespace quillet::log {
namespace {

// The category letter a filter lists; 0 for every category.
char letter_of(LogFilter filter) {
  switch (filter) {
    case LogFilter::all: return 0;
    case LogFilter::files: return static_cast<char>(Category::file);
    case LogFilter::texts: return static_cast<char>(Category::text);
    case LogFilter::splits: return static_cast<char>(Category::split);
    case LogFilter::settings: return static_cast<char>(Category::settings);
  }
  return 0;
}

}  // namespace

std::string LogRows::cell(int row, int column) const {
  if (row < 0 || row >= row_count() || column < 0 || column > 2) return {};
  const Row& r = rows_[static_cast<std::size_t>(row)];
  const std::size_t begin = r.begin[column];
  // A field ends at the separator before the next field's start.
  const std::size_t end = column == 2 ? r.end : r.begin[column + 1] - 1;
  return text_.substr(begin, end - begin);
}

std::size_t LogRows::list(LogFilter filter) {
  if (const auto zero = text_.find('\0'); zero != std::string::npos) text_.resize(zero);
  rows_.clear();
  const char letter = letter_of(filter);
  const char* const p = text_.data();
  const std::size_t n = text_.size();
  // A line of the log is some fifty bytes or more.
  if (filter == LogFilter::all) rows_.reserve(n / 48);

  // One pass over the text finds both the line ends and, on each line, its first separators.
  std::size_t lines = 0;
  std::size_t line_start = 0;
  std::size_t separators = 0;
  std::size_t at[4] = {};
  const auto end_line = [&](std::size_t end) {
    ++lines;
    // Four fields: three separators and a non-empty rest, or four with nothing after the last.
    std::size_t result_end = 0;
    if (separators == 3 && at[2] + 1 < end) {
      result_end = end;
    } else if (separators == 4 && at[3] + 1 == end) {
      result_end = at[3];
    } else {
      return;
    }
    if (letter != 0 && (at[0] != line_start + 1 || p[line_start] != letter)) return;
    rows_.push_back({{at[0] + 1, at[1] + 1, at[2] + 1}, result_end});
  };

  std::size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80) {
      i += 2;
    } else if (c == '|') {
      if (separators < 4) at[separators] = i;
      ++separators;
      ++i;
    } else if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
      end_line(i);
      i += 2;
      line_start = i;
      separators = 0;
    } else {
      ++i;
    }
  }
  if (line_start < n) end_line(n);
  return lines;
}

LogListing list_log(std::string text, LogFilter filter) {
  auto rows = std::make_shared<LogRows>();
  rows->text_ = std::move(text);
  const std::size_t lines = rows->list(filter);
  return {lines, std::move(rows)};
}

LogListing LogLister::view(const ActivityLog& log, LogFilter filter) {
  // The listing before, unless a list still shows it.
  std::shared_ptr<LogRows> rows = last_ && last_.use_count() == 1 ? std::move(last_) : std::make_shared<LogRows>();
  last_.reset();
  if (!log.read_log_file(rows->text_)) rows->text_.clear();
  const std::size_t lines = rows->list(filter);
  last_ = rows;
  return {lines, std::move(rows)};
}

std::optional<std::int32_t> limit_from_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t limit = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    limit = std::min<std::int64_t>(limit * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(limit);
}

std::string export_text(const ui::ReportList& list) {
  std::string text;
  const int rows = list.row_count();
  for (int row = 0; row < rows; ++row) {
    text += "时间：";
    text += list.cell(row, 0);
    text += "|内容：";
    text += list.cell(row, 1);
    text += "|状态：";
    text += list.cell(row, 2);
    text += "\r\n\r\n";
  }
  return text;
}

}  // namespace quillet::log
