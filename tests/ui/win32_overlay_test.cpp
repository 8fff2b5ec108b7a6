// Busy overlays on the screen: whatever lies under one on its page, and whatever the window goes
// through, the overlay's area shows exactly what the same overlay shows on an empty page.
#include "ui/jobs.h"
#include "ui/win32/win32_widgets.h"

#include "e2e/driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillet::ui::win32 {
namespace {

constexpr Rect overlay_at{220, 150, 240, 113};
constexpr std::string_view first_text = "加解密操作正在进行，\r\n请等待这个提示自动消失！";
constexpr std::string_view second_text = "正在计算大文件的MD5值，\r\n这个操作可能需要较长时间！";

// As the main window makes them: a boxed label with a progress bar along its foot, both on top.
BusyOverlay add_overlay(Container& page, std::string_view text) {
  ControlSpec panel = control_spec(Kind::label, text, overlay_at);
  panel.visible = false;
  panel.centered = true;
  panel.boxed = true;
  panel.on_top = true;
  ControlSpec bar = control_spec(Kind::progress_bar, "",
                                 {overlay_at.left + 12, overlay_at.top + overlay_at.height - 18, overlay_at.width - 24, 10});
  bar.visible = false;
  bar.on_top = true;
  BusyOverlay overlay;
  overlay.panel = &page.add(panel);
  overlay.bar = &page.add(bar);
  return overlay;
}

HWND hwnd_of(const Control* control) { return static_cast<const Win32Control*>(control)->hwnd(); }

e2e::ScreenCapture shown(const BusyOverlay& overlay) {
  RECT area{};
  GetWindowRect(hwnd_of(overlay.panel), &area);
  return e2e::capture_screen(area);
}

// Lets this thread serve its windows for a while.
void pause(DWORD ms) { e2e::wait_until([] { return false; }, ms); }

// The overlay's area once two captures a moment apart agree.
e2e::ScreenCapture settled(const BusyOverlay& overlay) {
  e2e::ScreenCapture last = shown(overlay);
  e2e::wait_until([&] {
    pause(200);
    e2e::ScreenCapture now = shown(overlay);
    const bool same = now.differences(last) == 0;
    last = std::move(now);
    return same;
  });
  return last;
}

// Runs work on a thread of its own, as a job does, while this thread serves the windows.
void as_job(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::thread worker([&] {
    work();
    done = true;
  });
  e2e::wait_until([&] { return done.load(); });
  worker.join();
}

class Win32Overlay : public ::testing::Test {
protected:
  // Waits for the repaints to settle; true when the overlay's area shows the reference.
  static bool shows(const BusyOverlay& overlay, const e2e::ScreenCapture& reference) {
    return e2e::wait_until([&] { return shown(overlay).differences(reference) == 0; }, 3000);
  }

  Win32Toolkit toolkit_;
};

TEST_F(Win32Overlay, StaysWholeOverWhatLiesUnderItThroughSwitchesRestoresAndUncovering) {
  auto window = toolkit_.create_window({"覆盖测试", 700, 460});
  PageArea& pages = window->add_page_area({10, 40, 680, 410}, {"工作", "参照"});

  // The working page: group box frames and captions cross the overlay's area, and a report list
  // made after the overlays (as the file page's queue is) lies under part of it.
  Container& page = pages.page(0);
  page.add(control_spec(Kind::group_box, "取MD5值(支持拖放文件)", {8, 6, 330, 196}));
  page.add(control_spec(Kind::group_box, "下载地址转换", {8, 214, 660, 184}));
  page.add(control_spec(Kind::label, "提示：程序支持拖放文本文件到窗口", {20, 160, 420, 22}));
  const BusyOverlay first = add_overlay(page, first_text);
  const BusyOverlay second = add_overlay(page, second_text);
  ListSpec queue;
  queue.at = {350, 6, 320, 200};
  queue.columns = {{"序号", 42}, {"文件名", 190}, {"状态", 80}};
  ReportList& list = page.add_list(queue);
  for (int row = 0; row < 20; ++row) list.add_row({std::to_string(row + 1), "D:\\docs\\文件.doc", "准备加密"});

  // The reference page holds the same overlays and nothing else.
  const BusyOverlay first_alone = add_overlay(pages.page(1), first_text);
  const BusyOverlay second_alone = add_overlay(pages.page(1), second_text);

  window->show();
  window->set_topmost(true);  // nothing of another program comes between the window and the captures
  pages.select(1);
  std::vector<e2e::ScreenCapture> references;
  for (const BusyOverlay* alone : {&first_alone, &second_alone}) {
    alone->show();
    alone->progress(40);
    references.push_back(settled(*alone));
    alone->hide();
  }
  const e2e::ScreenCapture& first_reference = references[0];
  const e2e::ScreenCapture& second_reference = references[1];

  pages.select(0);
  as_job([&] {
    first.show();
    first.progress(40);
  });
  EXPECT_TRUE(shows(first, first_reference)) << "shown by a job";

  HWND hwnd = static_cast<Win32Window*>(window.get())->hwnd();
  const std::vector<std::pair<std::string, std::function<void()>>> events = {
      {"the job changes every row of the list under it",
       [&] { as_job([&] { for (int row = 0; row < list.row_count(); ++row) list.set_cell(row, 2, "加密中"); }); }},
      {"another page is shown and then this one again",
       [&] {
         pages.select(1);
         pause(200);
         pages.select(0);
       }},
      {"the window is minimised and restored",
       [&] {
         window->minimize();
         e2e::wait_until([&] { return IsIconic(hwnd) != 0; }, 2000);
         window->show();
       }},
      {"another window covers it and goes away",
       [&] {
         auto cover = toolkit_.create_window({"遮挡", 300, 200, {200, 40, 40}});
         cover->show();
         cover->set_topmost(true);
         pause(300);
         cover->close();
       }},
  };
  for (const auto& [event, happen] : events) {
    happen();
    EXPECT_TRUE(shows(first, first_reference)) << event << ": " << shown(first).differences(first_reference)
                                              << " pixels differ";
  }

  // Two jobs' overlays in one place: the later one lies whole on top, and when it goes the earlier
  // one is whole again.
  as_job([&] {
    second.show();
    second.progress(40);
  });
  EXPECT_TRUE(shows(second, second_reference)) << shown(second).differences(second_reference) << " pixels differ";
  pages.select(1);
  pages.select(0);
  EXPECT_TRUE(shows(second, second_reference)) << "after a page switch";
  as_job([&] { second.hide(); });
  EXPECT_TRUE(shows(first, first_reference)) << shown(first).differences(first_reference) << " pixels differ";
}

}  // namespace
}  // namespace quillet::ui::win32
