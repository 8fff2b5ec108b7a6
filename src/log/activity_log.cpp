#include "log/activity_log.h"

#include "platform/output_file.h"
#include "text/gbk.h"

#include <mutex>
#include <vector>

namespace quillet::log {
namespace {

constexpr std::size_t excerpt_bytes = 12;
constexpr int open_attempts = 20;
constexpr int retry_pause_ms = 25;

// Writers in this process take turns, so two jobs that finish together both keep their line.
std::mutex& writer_turn() {
  static std::mutex turn;
  return turn;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The existing log, opened so that no other writer changes it while it is copied. Another
// process holding it gets a few short chances to let go.
std::unique_ptr<platform::File> open_existing(platform::FileSystem& files, const std::string& path) {
  for (int attempt = 0; attempt < open_attempts; ++attempt) {
    if (!files.exists(path)) return nullptr;
    if (auto file = files.open(path, platform::OpenMode::read_exclusive)) return file;
    platform::pause_milliseconds(retry_pause_ms);
  }
  return nullptr;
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

}  // namespace

ActivityLog::ActivityLog(platform::FileSystem& files, platform::Clock& clock, std::string program_folder)
    : files_(files), clock_(clock), program_folder_(std::move(program_folder)) {}

std::string ActivityLog::log_file_path() const { return files_.join(program_folder_, std::string(log_file_name)); }

bool ActivityLog::exists() const { return files_.exists(log_file_path()); }

void ActivityLog::insert_log_line(Category category, std::string_view object, std::string_view result) {
  std::string line(1, static_cast<char>(category));
  line += '|';
  line += platform::date_text(clock_.now());
  line += '|';
  line += clean_object(object);
  line += '|';
  line += result;
  line += "\r\n";

  const std::lock_guard<std::mutex> turn(writer_turn());
  const std::string path = log_file_path();
  platform::OutputFile output(files_, path);
  if (!output.ok()) return;
  {
    auto existing = open_existing(files_, path);
    if (!existing) return;
    if (!output.file().write(bytes_of(line)) || !copy_rest(*existing, output.file())) return;
  }
  (void)output.commit();
}

bool ActivityLog::rewrite_log_file(std::string_view action) {
  std::string line = "4|";
  line += platform::date_text(clock_.now());
  line += '|';
  line += action;
  line += '|';
  line += lines::rewrite_result;
  line += "\r\n";
  const std::lock_guard<std::mutex> turn(writer_turn());
  return platform::write_whole_file(files_, log_file_path(), line);
}

std::string clean_object(std::string_view object) {
  std::string cleaned;
  cleaned.reserve(object.size());
  for (std::size_t i = 0; i < object.size();) {
    const std::size_t n = text::char_length(object, i);
    // A lead byte left alone at the end would pair with the "|" that follows the object.
    const bool lone_lead = n == 1 && text::is_lead_byte(object[i]);
    if (lone_lead || (n == 1 && (object[i] == '|' || object[i] == '\r' || object[i] == '\n'))) {
      cleaned += ' ';
    } else {
      cleaned.append(object.substr(i, n));
    }
    i += n;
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
