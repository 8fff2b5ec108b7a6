// ravel.exe end to end at 200 % (192 dots per inch): on every page of the main window, in the
// lock window and in the feedback window, no visible control lies over another (except where one
// is made to: a caption label over its box, a picture button over its picture, anything in a group
// box) or outside its parent, and every caption fits its control in the font a window at that
// resolution uses (13 px at 96 dots per inch, scaled).
//
// Runs in a Wine prefix of its own (tests/e2e/CMakeLists.txt): the resolution is the prefix's
// "LogPixels", which a program reads as it starts.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using e2e::ravel::main_caption;
using e2e::ravel::settings_key;

constexpr int dpi = 192;
constexpr std::string_view desktop_key = "Control Panel\\Desktop";

int scaled(int pixels_at_96) { return MulDiv(pixels_at_96, dpi, 96); }

int CALLBACK face_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The text font of the program's windows at this resolution: the first installed of the faces
// it looks for, 13 px at 96 dots per inch.
class TextFont {
public:
  TextFont() {
    HDC screen = GetDC(nullptr);
    for (const wchar_t* face : {L"Microsoft YaHei UI", L"Microsoft YaHei", L"WenQuanYi Micro Hei", L"SimSun"}) {
      LOGFONTW lf{};
      lf.lfCharSet = DEFAULT_CHARSET;
      wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
      bool found = false;
      EnumFontFamiliesExW(screen, &lf, face_found, reinterpret_cast<LPARAM>(&found), 0);
      if (found) {
        font_ = CreateFontW(-scaled(13), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face);
        break;
      }
    }
    ReleaseDC(nullptr, screen);
    dc_ = CreateCompatibleDC(nullptr);
    if (font_) SelectObject(dc_, font_);
  }
  ~TextFont() {
    DeleteDC(dc_);
    if (font_) DeleteObject(font_);
  }
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  [[nodiscard]] bool made() const { return font_ != nullptr; }

  // The size text takes: on one line, or wrapped at width as a label wraps it.
  [[nodiscard]] SIZE extent(std::string_view text, int wrap_width = 0) const {
    const std::wstring wide = e2e::to_wide(text);
    RECT r{0, 0, wrap_width > 0 ? wrap_width : 100000, 0};
    DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &r,
              DT_CALCRECT | DT_EXPANDTABS | (wrap_width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    return {r.right - r.left, r.bottom - r.top};
  }

private:
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
};

bool is(const e2e::Control& c, std::string_view class_name) {
  return lstrcmpiW(e2e::to_wide(c.class_name()).c_str(), e2e::to_wide(class_name).c_str()) == 0;
}
LONG button_type(const e2e::Control& c) { return c.style() & BS_TYPEMASK; }
bool is_group_box(const e2e::Control& c) { return is(c, "Button") && button_type(c) == BS_GROUPBOX; }
bool is_box(const e2e::Control& c) {
  const LONG type = button_type(c);
  return is(c, "Button") && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON ||
                             type == BS_RADIOBUTTON);
}
bool is_picture(const e2e::Control& c) { return is(c, "Static") && (c.style() & SS_TYPEMASK) == SS_OWNERDRAW; }
bool is_picture_button(const e2e::Control& c) { return is(c, "Button") && button_type(c) == BS_OWNERDRAW; }
bool is_page(const e2e::Control& c) { return is(c, "QuilletPage"); }

RECT client_on_screen(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool overlap(const RECT& a, const RECT& b) {
  RECT common{};
  return IntersectRect(&common, &a, &b) != 0;
}

// The controls a user sees as controls of the window: visible, on the window or one of its pages
// (not the edit box inside a combo box or the header of a list), not the pages themselves.
std::vector<e2e::Control> laid_out_controls(const e2e::Window& window) {
  std::vector<e2e::Control> found;
  for (const auto& c : window.controls()) {
    if (!c.visible() || is_page(c)) continue;
    HWND parent = GetParent(c.hwnd());
    if (parent != window.hwnd() && !is_page(e2e::Control(parent))) continue;
    found.push_back(c);
  }
  return found;
}

// Made to lie over one another: a label over the box it captions (the box keeps the same text,
// hidden), a picture button over a picture, and anything over a group box, which frames it.
bool meant_to_overlap(const e2e::Control& a, const e2e::Control& b) {
  if (is_group_box(a) || is_group_box(b)) return true;
  if ((is_picture(a) && is_picture_button(b)) || (is_picture(b) && is_picture_button(a))) return true;
  const auto captions = [](const e2e::Control& label, const e2e::Control& box) {
    return is(label, "Static") && is_box(box) && label.text() == box.text();
  };
  return captions(a, b) || captions(b, a);
}

// A box whose caption a label of its own shows, over the box or right beside it, draws none
// itself (it keeps a text for screen readers, which may differ).
bool captioned_by_label(const e2e::Control& box, const std::vector<e2e::Control>& all) {
  const RECT b = box.rect();
  for (const auto& c : all) {
    if (!is(c, "Static") || GetParent(c.hwnd()) != GetParent(box.hwnd())) continue;
    const RECT l = c.rect();
    const bool level = l.top < b.bottom && b.top < l.bottom;
    if (level && l.left >= b.left && l.left <= b.right + scaled(8)) return true;
  }
  return false;
}

// Every fault of the window's layout, one per line; empty when there is none.
std::string layout_faults(const e2e::Window& window, const TextFont& font) {
  std::ostringstream faults;
  const auto all = laid_out_controls(window);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const e2e::Control& c = all[i];
    const RECT r = c.rect();
    if (!e2e::ravel::inside(client_on_screen(GetParent(c.hwnd())), r)) {
      faults << "outside its parent: " << c.describe() << "\n";
    }
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (overlap(r, all[j].rect()) && !meant_to_overlap(c, all[j])) {
        faults << "overlap: " << c.describe() << " and " << all[j].describe() << "\n";
      }
    }
    const std::string text = c.text();
    if (text.empty() || is_picture(c) || is_picture_button(c)) continue;
    RECT client{};
    GetClientRect(c.hwnd(), &client);
    SIZE need{};
    SIZE room{client.right, client.bottom};
    if (is(c, "Static")) {
      need = font.extent(text, room.cx);
    } else if (is_group_box(c)) {
      need = font.extent(text);
      need.cx += scaled(16);  // the frame's corner before the caption and after it
    } else if (is_box(c)) {
      if (captioned_by_label(c, all)) continue;
      need = font.extent(text);
      need.cx += scaled(16);  // the box itself and the gap after it
    } else if (is(c, "Button")) {
      need = font.extent(text);
      need.cx += scaled(6);  // the button's edges
      need.cy += scaled(4);
    } else {
      continue;  // edit boxes, combo boxes and lists hold what the user types or the program lists
    }
    if (need.cx > room.cx || need.cy > room.cy) {
      faults << "text clipped (needs " << need.cx << "x" << need.cy << ", has " << room.cx << "x" << room.cy
             << "): " << c.describe() << "\n";
    }
  }
  return faults.str();
}

class HighDpi : public ::testing::Test {
protected:
  void SetUp() override {
    // The prefix is this test's own; the setting is put back all the same.
    logpixels_before_ = e2e::registry::read_dword(desktop_key, "LogPixels");
    ASSERT_TRUE(e2e::registry::write_dword(desktop_key, "LogPixels", dpi));
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(e2e::ravel::marker_path());
    e2e::registry::write_string(settings_key, "firstrun", "1");
    ASSERT_TRUE(font_.made()) << "none of the program's faces is installed";
  }
  void TearDown() override {
    e2e::registry::delete_key(settings_key);
    if (logpixels_before_) {
      e2e::registry::write_dword(desktop_key, "LogPixels", *logpixels_before_);
    } else {
      e2e::registry::delete_value(desktop_key, "LogPixels");
    }
  }

  TextFont font_;
  std::optional<DWORD> logpixels_before_;
};

TEST_F(HighDpi, EveryPageOfTheMainWindowIsLaidOutWithoutOverlapsOrClippedText) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  const RECT client = main.client_rect();
  EXPECT_GE(client.right - client.left, scaled(951) - 2) << "the window keeps its layout's proportions";
  EXPECT_EQ(layout_faults(main, font_), "") << "the window's own controls";
  for (const std::string_view page : {"文本加解密", "文件加解密", "其它功能", "浏览日志", "程序设置", "帮助关于"}) {
    SCOPED_TRACE(std::string(page));
    const HWND shown_before = [&] {
      for (const auto& c : main.controls()) {
        if (is_page(c) && c.visible()) return c.hwnd();
      }
      return HWND{};
    }();
    main.click_label(page);
    e2e::wait_until([&] {
      for (const auto& c : main.controls()) {
        if (is_page(c) && c.visible()) return page == "文本加解密" || c.hwnd() != shown_before;
      }
      return false;
    });
    EXPECT_EQ(layout_faults(main, font_), "");
  }
}

TEST_F(HighDpi, TheLockAndFeedbackWindowsAreLaidOutWithoutOverlapsOrClippedText) {
  {
    e2e::registry::write_string(settings_key, "locker", "0123456789abcdef0123456789abcdef");
    auto app = e2e::App::start(RAVEL_EXE);
    const auto lock = app.window("输入进入程序密码：");
    ASSERT_TRUE(lock);
    EXPECT_EQ(layout_faults(lock, font_), "");
    app.terminate();
    e2e::registry::delete_key(settings_key);
    e2e::registry::write_string(settings_key, "firstrun", "1");
    e2e::delete_file(e2e::ravel::marker_path());
  }
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("帮助关于");
  main.click_button("通过邮件客户端反馈信息");
  const auto feedback = app.window("建议反馈");
  ASSERT_TRUE(feedback);
  EXPECT_EQ(layout_faults(feedback, font_), "");
}

}  // namespace
