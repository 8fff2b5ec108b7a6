#include "log/activity_log.h"

#include "platform/output_file.h"
#include "text/gbk.h"

#include <mutex>
#include <vector>

namespace quillet::log {
namespace {

constexpr std::size_t excerpt_bytes = 12;
// Another process that holds the log (a second copy of the program, an editor) gets about half a
// second to let go before a line is given up.
constexpr int attempts = 20;
constexpr int retry_pause_ms = 25;

// Writers and readers in this process take turns, so two jobs that finish together both keep
// their line and a reader never meets a half-made replacement.
std::mutex& log_turn() {
  static std::mutex turn;
  return turn;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool copy_rest(platform::File& from, platform::File& to) {
  std::vector<std::uint8_t> buffer(1 << 16);
  for (;;) {
    const auto count = from.read(buffer);
    if (!count) return false;
    if (*count == 0) return true;
    if (!to.write(std::span<const std::uint8_t>(buffer.data(), *count))) return false;
  }
}

enum class Attempt { done, failed, busy };

// The line followed by the existing log, into a temporary file that then replaces the log. The
// log stays open, with nobody else allowed in, while it is copied.
Attempt insert_once(platform::FileSystem& files, const std::string& path, std::string_view line) {
  auto existing = files.open(path, platform::OpenMode::read_exclusive);
  if (!existing) return Attempt::busy;
  platform::OutputFile output(files, path, platform::Existing::replace);
  if (!output.ok()) return Attempt::failed;
  if (!output.file().write(bytes_of(line)) || !copy_rest(*existing, output.file())) return Attempt::failed;
  existing.reset();
  return output.commit() ? Attempt::done : Attempt::busy;
}

Attempt rewrite_once(platform::FileSystem& files, const std::string& path, std::string_view contents) {
  platform::OutputFile output(files, path, platform::Existing::replace);
  if (!output.ok()) return Attempt::failed;
  if (!output.file().write(bytes_of(contents))) return Attempt::failed;
  return output.commit() ? Attempt::done : Attempt::busy;
}

}  // namespace

ActivityLog::ActivityLog(platform::FileSystem& files, platform::Clock& clock, std::string program_folder)
    : files_(files), clock_(clock), program_folder_(std::move(program_folder)) {}

std::string ActivityLog::log_file_path() const { return files_.join(program_folder_, std::string(log_file_name)); }

bool ActivityLog::exists() const { return files_.exists(log_file_path()); }

std::string ActivityLog::log_line(Category category, std::string_view object, std::string_view result) {
  std::string line(1, static_cast<char>(category));
  line += '|';
  line += platform::date_text(clock_.now());
  line += '|';
  line += clean_object(object);
  line += '|';
  line += result;
  line += "\r\n";
  return line;
}

void ActivityLog::insert_log_line(Category category, std::string_view object, std::string_view result) {
  insert_log_lines(log_line(category, object, result));
}

void ActivityLog::insert_log_lines(std::string_view lines) {
  if (lines.empty()) return;
  const std::lock_guard<std::mutex> turn(log_turn());
  const std::string path = log_file_path();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // An ordinary line never creates the log.
    if (!files_.exists(path)) return;
    if (insert_once(files_, path, lines) != Attempt::busy) return;
    platform::pause_milliseconds(retry_pause_ms);
  }
}

bool ActivityLog::rewrite_log_file(std::string_view action) {
  std::string line = "4|";
  line += platform::date_text(clock_.now());
  line += '|';
  line += action;
  line += '|';
  line += lines::rewrite_result;
  line += "\r\n";

  const std::lock_guard<std::mutex> turn(log_turn());
  const std::string path = log_file_path();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const Attempt result = rewrite_once(files_, path, line);
    if (result != Attempt::busy) return result == Attempt::done;
    platform::pause_milliseconds(retry_pause_ms);
  }
  return false;
}

bool ActivityLog::read_log_file(std::string& contents) const {
  const std::lock_guard<std::mutex> turn(log_turn());
  const std::string path = log_file_path();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (!files_.exists(path)) return false;
    if (platform::read_whole_file(files_, path, contents)) return true;
    platform::pause_milliseconds(retry_pause_ms);
  }
  return false;
}

std::string clean_object(std::string_view object) {
  const auto breaks_line = [](char c) { return c == '|' || c == '\r' || c == '\n' || c == '\0'; };
  std::string cleaned;
  cleaned.reserve(object.size());
  for (std::size_t i = 0; i < object.size(); ++i) {
    const char c = object[i];
    if (text::is_lead_byte(c)) {
      // A lead byte keeps its trail byte, which may be "|" in GBK. One that has none (at the end,
      // or before a line break) would swallow the separator or line end that follows it.
      if (i + 1 < object.size() && object[i + 1] != '\r' && object[i + 1] != '\n' && object[i + 1] != '\0') {
        cleaned.append(object.substr(i, 2));
        ++i;
      } else {
        cleaned += ' ';
      }
      continue;
    }
    cleaned += breaks_line(c) ? ' ' : c;
  }
  return cleaned;
}

std::string text_object(std::string_view action, std::string_view text) {
  std::string object(action);
  object += '"';
  object += text.substr(0, excerpt_bytes);
  object += "...\"";
  return object;
}

}  // namespace quillet::log
