// The activity log: remenber.log in the program folder, one line per user action, newest first.
// A line is "category|date|object|result\r\n".
#pragma once

#include "log/log_lines.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <string>
#include <string_view>

namespace quillet::log {

inline constexpr std::string_view log_file_name = "remenber.log";

class ActivityLog {
public:
  ActivityLog(platform::FileSystem& files, platform::Clock& clock, std::string program_folder);

  [[nodiscard]] std::string log_file_path() const;

  // Puts one line at the top of the existing log. A missing log is not created and the line is
  // dropped; so is a line the file cannot take. Never reports anything: the caller's action
  // stands whatever happens here. Writers in this process take turns, and one held off by another
  // process tries again for a moment. An insertion replaces the file whole, so afterwards it is
  // either the old log or the old log with the new line on top.
  void insert_log_line(Category category, std::string_view object, std::string_view result);
  void insert_log_line(const ObjectLine& line, std::string_view object) {
    insert_log_line(line.category, object, line.result);
  }
  void insert_log_line(const FixedLine& line) { insert_log_line(line.category, line.action, line.result); }

  // The line insert_log_line would put on top now, with its line end.
  [[nodiscard]] std::string log_line(Category category, std::string_view object, std::string_view result);

  // Puts lines (whole lines, newest first) at the top of the existing log in one replacement, on
  // the terms of insert_log_line.
  void insert_log_lines(std::string_view lines);

  // Replaces the whole log by the single line "4|date|action|已成功", creating it if needed, in
  // one replacement: the log is never left empty or half-written.
  [[nodiscard]] bool rewrite_log_file(std::string_view action);

  // The whole log as it stands between two writes, into contents (reusing its memory); false
  // when the log is missing or cannot be read.
  [[nodiscard]] bool read_log_file(std::string& contents) const;

  [[nodiscard]] bool exists() const;

private:
  platform::FileSystem& files_;
  platform::Clock& clock_;
  std::string program_folder_;
};

// A line's object field: "|", CR, LF and zero bytes inside it become spaces, so that no object can
// add a field or a line, or hide the lines below it from a reader that stops at a zero byte.
[[nodiscard]] std::string clean_object(std::string_view object);

// The object of a text line: action, a double quote, the first 12 bytes of text, "..." and a
// double quote.
[[nodiscard]] std::string text_object(std::string_view action, std::string_view text);

}  // namespace quillet::log
