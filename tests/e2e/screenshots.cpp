// Pictures of ravel.exe for the documentation: each page of the main window, the feedback window
// and the lock window, as the display shows them, written as BMP files into the folder named by
// QUILLET_SCREENSHOT_DIR (a Windows path). scripts/screenshots.sh runs this at each display
// scaling and turns the files into the PNGs under docs/screenshots. Not a test: without the
// folder it does nothing.
#include "driver.h"
#include "ravel_program.h"
#include "real_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using e2e::ravel::main_caption;
using e2e::ravel::settings_key;

void put16(std::string& out, std::uint16_t v) { out.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); }
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A 24-bit bottom-up BMP of the capture.
bool write_bmp(const std::string& path, const e2e::ScreenCapture& shot) {
  if (shot.width <= 0 || shot.height <= 0) return false;
  const auto row = static_cast<std::uint32_t>((shot.width * 3 + 3) / 4 * 4);
  const std::uint32_t image = row * static_cast<std::uint32_t>(shot.height);
  std::string bytes = "BM";
  put32(bytes, 54 + image);
  put32(bytes, 0);
  put32(bytes, 54);
  put32(bytes, 40);
  put32(bytes, static_cast<std::uint32_t>(shot.width));
  put32(bytes, static_cast<std::uint32_t>(shot.height));
  put16(bytes, 1);
  put16(bytes, 24);
  for (int i = 0; i < 6; ++i) put32(bytes, 0);
  for (int y = shot.height - 1; y >= 0; --y) {
    std::string line;
    for (int x = 0; x < shot.width; ++x) {
      const COLORREF c = shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                                     static_cast<std::size_t>(x)];
      line += {static_cast<char>(GetBValue(c)), static_cast<char>(GetGValue(c)), static_cast<char>(GetRValue(c))};
    }
    line.resize(row, '\0');
    bytes += line;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string folder() {
  const char* dir = std::getenv("QUILLET_SCREENSHOT_DIR");
  return dir ? std::string(dir) : std::string();
}

// The window in front, painted, then captured.
void shoot(const e2e::Window& window, std::string_view name) {
  ASSERT_TRUE(window);
  e2e::input::bring_to_front(window);
  RedrawWindow(window.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(700);
  const auto shot = e2e::capture_screen(window.rect());
  EXPECT_TRUE(write_bmp(folder() + "\\" + std::string(name) + ".bmp", shot)) << name;
}

struct Page {
  std::string_view label;  // the page label clicked to show it
  std::string_view marker; // a button of the page: the page is shown when it is
  std::string_view name;   // the picture's name
};

constexpr Page pages[] = {
    {"文本加解密", "开始文本加密", "text"},   {"文件加解密", "开始加解密", "files"},
    {"其它功能", "计算MD5", "tools"},         {"浏览日志", "查看日志", "log"},
    {"程序设置", "保存密码", "settings"},     {"帮助关于", "通过邮件客户端反馈信息", "help"},
};

class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    if (folder().empty()) GTEST_SKIP() << "QUILLET_SCREENSHOT_DIR is not set";
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(e2e::ravel::marker_path());
    e2e::registry::write_string(settings_key, "firstrun", "1");
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }
};

TEST_F(Screenshots, PagesAndFeedback) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  for (const Page& page : pages) {
    main.click_label(page.label);
    main.button(page.marker);
    shoot(main, page.name);
  }
  main.click_button("通过邮件客户端反馈信息");
  const auto feedback = app.window("建议反馈");
  shoot(feedback, "feedback");
  feedback.click_label("返回");
  main.click_label("退出");
  app.wait_exit();
}

TEST_F(Screenshots, Lock) {
  e2e::registry::write_string(settings_key, "locker", "0123456789abcdef0123456789abcdef");
  auto app = e2e::App::start(RAVEL_EXE);
  const auto lock = app.window("输入进入程序密码：");
  shoot(lock, "lock");
  lock.close();
  app.wait_exit();
}

}  // namespace
