// Who owns a message box: the active window on the window's own thread, nobody on a job's thread.
#include "ui/win32/win32_message_boxes.h"
#include "ui/win32/win32_widgets.h"

#include "e2e/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace quillet::ui::win32 {
namespace {

constexpr ui::Color window_background = ui::theme::background;

HWND hwnd_of(const ui::Window& window) { return static_cast<const ui::win32::Win32Window&>(window).hwnd(); }

bool lies_above(HWND upper, HWND lower) {
  for (HWND below = GetWindow(upper, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
    if (below == lower) return true;
  }
  return false;
}

TEST(Win32MessageBoxes, OnTheWindowsThreadABoxIsModalToTheActiveWindow) {
  ui::win32::Win32Toolkit toolkit;
  auto window = toolkit.create_window({"归属测试", 400, 300});
  window->show();
  const HWND main = hwnd_of(*window);
  ASSERT_EQ(GetActiveWindow(), main);

  HWND owner = nullptr;
  bool main_enabled = true;
  std::thread user([&] {
    const auto box = e2e::find_message_box(GetCurrentProcessId());
    if (!box) return;
    owner = GetWindow(box->window().hwnd(), GW_OWNER);
    main_enabled = IsWindowEnabled(main) != 0;
    box->ok();
  });
  Win32MessageBoxes boxes;
  EXPECT_EQ(boxes.show("确定要删除吗？", "信息：", Icon::question, Buttons::ok_cancel), Answer::ok);
  user.join();
  EXPECT_EQ(owner, main);
  EXPECT_FALSE(main_enabled) << "the window under the box takes no clicks";
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST(Win32MessageBoxes, AJobsBoxHasNoOwnerAndShowsAboveAWindowKeptOnTop) {
  ui::win32::Win32Toolkit toolkit;
  // Larger than the box and centred like it, so that a box under it would be hidden.
  auto window = toolkit.create_window({"置顶测试", 700, 460, window_background});
  window->show();
  window->set_topmost(true);
  const HWND main = hwnd_of(*window);

  Win32MessageBoxes boxes;
  Answer answer = Answer::ok;
  std::thread job([&] { answer = boxes.show("所有操作已经完成。", "信息：", Icon::information, Buttons::ok_cancel); });
  const auto box = e2e::find_message_box(GetCurrentProcessId());  // serves the window meanwhile
  if (box) {
    const HWND hwnd = box->window().hwnd();
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main)) << "the window stays usable";
    EXPECT_TRUE(lies_above(hwnd, main));
    const COLORREF background = RGB(window_background.r, window_background.g, window_background.b);
    EXPECT_TRUE(e2e::wait_until([&] {
      const auto pixels = e2e::capture_screen(box->window().rect()).pixels;
      return !pixels.empty() && std::find(pixels.begin(), pixels.end(), background) == pixels.end();
    })) << "the box is seen whole, none of the window through it";
    box->cancel();
  } else {
    ADD_FAILURE() << "no message box";
  }
  job.join();
  EXPECT_EQ(answer, Answer::cancel);
}

// A toolkit made without boxes of its own tells a failure in a standard box, and only the first:
// clicks on a failing button while the box is open and after it is gone show none.
TEST(Win32MessageBoxes, AFailingHandlerIsToldInOneStandardBox) {
  ui::win32::Win32Toolkit toolkit;
  auto window = toolkit.create_window({"出错测试", 400, 300});
  ui::Control& failing = window->add(ui::control_spec(ui::Kind::button, "出错", {10, 10, 80, 24}));
  failing.on_click([] { throw std::runtime_error("口令是 secret"); });
  window->show();
  const HWND button = static_cast<ui::win32::Win32Control&>(failing).hwnd();

  std::vector<std::string> told;
  std::atomic<bool> done = false;
  std::thread user([&] {
    while (const auto box = e2e::find_message_box(GetCurrentProcessId(), 3000)) {
      told.push_back(box->text());
      box->ok();
    }
    done = true;
  });
  for (int i = 0; i < 3; ++i) PostMessageW(button, BM_CLICK, 0, 0);
  e2e::wait_until([&] { return done.load(); }, 30000);  // serves the window meanwhile
  user.join();
  EXPECT_EQ(told, std::vector<std::string>{std::string(ui::win32::failure_text)});
  EXPECT_TRUE(window->is_open());
}

}  // namespace
}  // namespace quillet::ui::win32
