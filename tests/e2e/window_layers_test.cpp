// ravel.exe end to end: what lies over what on the screen, and which window a message box belongs to.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;

constexpr std::string_view startup_caption = "Hushmark 正在启动...";
constexpr std::string_view stay_on_top_caption = "窗口保持最前端‘";

class WindowLayers : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(e2e::ravel::marker_path());
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }
};

// The client-area rectangle of a control of a top-level window.
RECT client_rect_of(const e2e::Window& window, const e2e::Control& control) {
  RECT r = control.rect();
  MapWindowPoints(nullptr, window.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Light text on the window's dark background.
bool shows_text(const e2e::ScreenCapture& shot) {
  return std::any_of(shot.pixels.begin(), shot.pixels.end(),
                     [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) > 3 * 160; });
}

TEST_F(WindowLayers, AStartUpMessageOutlivesTheStartUpWindowThatClosesItself) {
  // A password store removed behind the program's back: a warning before the main window opens.
  e2e::registry::write_string(settings_key, "firstrun", "0");
  auto app = e2e::App::start(RAVEL_EXE);
  const auto box = app.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.caption(), "严重问题！");
  EXPECT_EQ(GetWindow(box.window().hwnd(), GW_OWNER), nullptr) << "not owned by the start-up window";
  EXPECT_TRUE(e2e::wait_until([&] { return !app.find_window(startup_caption, 0); }, 5000))
      << "the start-up window closes after 1.5 s";
  EXPECT_TRUE(box.window().exists() && box.window().visible()) << "the message waits for the user";
  box.ok();
  EXPECT_TRUE(app.window(main_caption));
}

TEST_F(WindowLayers, TheStayOnTopBoxLiesUnderItsCaptionAndKeepsTheWindowOnTop) {
  e2e::registry::write_string(settings_key, "firstrun", "1");
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  // The box's own caption is its name for screen readers, hidden under the label.
  const e2e::Control box = main.control({.text = "窗口保持最前端‘", .class_name = "Button"});
  ASSERT_TRUE(box);
  const RECT at = client_rect_of(main, box);
  EXPECT_EQ(at.left, 667);
  EXPECT_EQ(at.top, 32);
  EXPECT_EQ(at.right - at.left, 69);
  EXPECT_EQ(at.bottom - at.top, 24);

  // The caption's first characters lie over the box; the box, repainted as it is ticked, leaves
  // them whole.
  const e2e::Control caption = main.label(stay_on_top_caption);
  ASSERT_TRUE(caption.shows_color(RGB(236, 236, 236)));
  RECT box_rect = box.rect(), caption_rect = caption.rect(), shared{};
  ASSERT_TRUE(IntersectRect(&shared, &box_rect, &caption_rect));
  // The caption frames itself while the clicked box has the focus: its inside is compared.
  InflateRect(&caption_rect, -1, -1);
  const auto before = e2e::capture_screen(caption_rect);
  EXPECT_TRUE(shows_text(e2e::capture_screen(shared)));
  for (const bool ticked : {true, false}) {
    box.click();
    EXPECT_EQ(box.checked(), ticked);
    EXPECT_EQ((GetWindowLongW(main.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, ticked);
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::capture_screen(caption_rect).differences(before) == 0; }, 2000))
        << "ticked: " << ticked;
  }
}

}  // namespace
