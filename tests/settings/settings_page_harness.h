// The settings page on the fake widgets, over faked services and a real program folder that holds
// an activity log.
#pragma once

#include "log/activity_log.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::settings {

class SettingsPageHarness : public ::testing::Test {
protected:
  SettingsPageHarness() {
    window_.add_page_area({0, 0, 909, 440}, std::vector<std::string>(6, "page"));
    window_.show();
    fake_.folder.write("program/remenber.log", "");
  }

  ui::Container& page() { return window_.pages().page(4); }
  ui::FakeControl& find(std::string_view caption_or_name) { return window_.find(caption_or_name); }
  // The log's lines, newest first, without their line ends.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    const std::string text = fake_.folder.read("program/remenber.log");
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  std::vector<ui::ShownBox> boxes() const { return fake_.boxes.shown(); }

  test_support::FakeServices fake_;
  ui::Services& services_ = fake_.services;
  platform::FakeSettingsStore& settings_ = fake_.settings;
  ui::FakeWindow window_{{.caption = "Hushmark 3", .width = 951, .height = 521}};
  log::ActivityLog log_{fake_.files, fake_.clock, fake_.folders.program_folder()};
};

// A box's text and icon, for comparing the boxes a step showed.
struct Box {
  std::string text;
  ui::Icon icon;
  friend bool operator==(const Box&, const Box&) = default;
};

inline std::vector<Box> texts_and_icons(const std::vector<ui::ShownBox>& shown) {
  std::vector<Box> boxes;
  for (const auto& b : shown) boxes.push_back({b.text, b.icon});
  return boxes;
}

inline void PrintTo(const Box& box, std::ostream* out) { *out << box.text << " (" << static_cast<int>(box.icon) << ")"; }

}  // namespace quillet::settings
