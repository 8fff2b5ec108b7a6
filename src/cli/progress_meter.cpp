/*
 * Draws a one-line progress report on standard error. Reads of the input named by start() pass
 * through the counting file system, whose callbacks feed add(); work that counts its own bytes
 * calls show() instead. Both take the mutex and call draw(). draw() stays silent for the first
 * second, then redraws at most every 0.2 s, returning the cursor with CR and clearing the rest of
 * the line with ESC [K. finish() resets the counters and wipes the line only if one was drawn.
 */
#include "cli/progress_meter.h"

#include <cstdio>
#include <functional>
#include <iterator>

namespace quillet::cli {
namespace {

std::string amount(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  // Divides by 1024 until under 1024 or at the last unit: 1536 gives "1.5 KiB". Plain bytes use no
  // decimals, so 500 gives "500 B".
  while (bytes >= 1024 && unit + 1 < std::size(units)) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

std::string duration(double seconds) {
  // Rounded to the nearest second: 3725.4 gives 3725, shown as "1:02:05"; under an hour, 125 gives
  // "2:05".
  const auto whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string ElapsedTime::seconds_text() const {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds());
  return text;
}

ProgressMeter::ProgressMeter(platform::FileSystem& files, std::ostream& err, bool shown)
    : counting_(
          files, [this](std::int64_t bytes) { add(bytes); },
          [this](const std::string& path) {
            // This filter ties counted reads to the path start() recorded; when shown_ is false,
            // nothing is counted.
            if (!shown_) return false;
            const std::lock_guard lock(mutex_);
            return path == input_;
          }),
      err_(err),
      shown_(shown) {}

void ProgressMeter::start(const std::string& input) {
  if (!shown_) return;
  // The size is fetched before the lock is taken; an unknown size leaves total_ empty, so the line
  // shows no total.
  const auto total = counting_.file_size(input);
  const std::lock_guard lock(mutex_);
  input_ = input;
  total_ = total;
  done_ = 0;
  started_ = ElapsedTime();
  drawn_at_ = 0;
}

void ProgressMeter::add(std::int64_t bytes) {
  const std::lock_guard lock(mutex_);
  done_ += bytes;
  draw();
}

void ProgressMeter::show(std::int64_t done, std::int64_t total) {
  if (!shown_) return;
  const std::lock_guard lock(mutex_);
  // A count below the last one means a new file began, so the rate is measured from now.
  if (done < done_) started_ = ElapsedTime();  // the next file
  done_ = done;
  total_ = total;
  draw();
}

void ProgressMeter::draw() {
  const double now = started_.seconds();
  // now < 1.0 keeps quick work silent, and the 0.2 s gap limits how often the line is rewritten.
  if (now < 1.0 || now - drawn_at_ < 0.2) return;
  drawn_at_ = now;
  drawn_ = true;
  err_ << '\r' << line(done_, total_, now) << "\x1b[K" << std::flush;
}

void ProgressMeter::finish() {
  const std::lock_guard lock(mutex_);
  input_.clear();
  done_ = 0;
  started_ = ElapsedTime();
  drawn_at_ = 0;
  if (!drawn_) return;
  drawn_ = false;
  err_ << "\r\x1b[K" << std::flush;
}

std::string ProgressMeter::line(std::int64_t done, std::optional<std::int64_t> total, double seconds) {
  std::string text = amount(static_cast<double>(done));
  if (total) text += " of " + amount(static_cast<double>(*total));
  // With no elapsed time, only the amounts are given, which avoids a division by zero.
  if (seconds <= 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  text += ", " + amount(rate) + "/s";
  // Time left is what remains divided by the rate: 10 MiB of 30 MiB done in 5 s is 2 MiB/s, so 20
  // MiB takes 10 s, shown as "0:10 left".
  if (total && rate > 0 && *total >= done) text += ", " + duration(static_cast<double>(*total - done) / rate) + " left";
  return text;
}

}  // namespace quillet::cli
