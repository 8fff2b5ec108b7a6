// Where the main window's controls sit and what they say.
#pragma once

#include "tools/md5_group.h"
#include "tools/split_group.h"
#include "ui/widgets.h"

#include <array>
#include <string_view>

namespace quillet::app::layout {

inline constexpr std::string_view caption = "Hushmark 3";
inline constexpr std::string_view product_name = "Quillet";
inline constexpr int width = 951;
inline constexpr int height = 521;

inline constexpr ui::Rect title_label{19, 3, 133, 24};
inline constexpr ui::Rect minimize_label{830, 7, 63, 24};
inline constexpr ui::Rect exit_label{903, 7, 36, 24};
inline constexpr ui::Rect stay_on_top_box{667, 32, 69, 24};
inline constexpr ui::Rect stay_on_top_label{686, 31, 130, 22};
inline constexpr std::string_view stay_on_top_caption = "窗口保持最前端‘";
inline constexpr ui::Rect version_label{729, 493, 211, 20};
inline constexpr ui::Rect page_area{19, 56, 909, 440};

enum Page { text_page = 0, file_page = 1, tools_page = 2, log_page = 3, settings_page = 4, help_page = 5 };
inline constexpr int page_count = 6;

struct PageEntry {
  std::string_view page_caption;  // the page's own caption in the page area
  std::string_view label;         // the clickable label above the page area
  ui::Rect label_at;
  std::string_view keys;  // the label's tooltip: the keys that select the page
};

inline constexpr std::array<PageEntry, page_count> pages{{
    {"文本加解密(&T)", "文本加解密", {30, 30, 90, 22}, "Alt+1, Alt+T"},
    {"文件加解密(&F)", "文件加解密", {144, 31, 90, 22}, "Alt+2, Alt+F"},
    {"其他操作(&M)", "其它功能", {254, 31, 80, 22}, "Alt+3, Alt+M"},
    {"浏览日志(&L)", "浏览日志", {346, 31, 80, 22}, "Alt+4, Alt+L"},
    {"程序设置(&S)", "程序设置", {437, 31, 80, 22}, "Alt+5, Alt+S"},
    {"帮助关于(&H)", "帮助关于", {528, 31, 80, 22}, "Alt+6, Alt+H"},
}};

// The access key of a page: the letter after "&" in its page caption.
[[nodiscard]] constexpr char access_key(std::string_view page_caption) {
  const auto at = page_caption.find('&');
  return at == std::string_view::npos || at + 1 >= page_caption.size() ? '\0' : page_caption[at + 1];
}

// The captions of the two groups of the tools page that take drops of their own.
inline constexpr std::string_view md5_group = tools::Md5Group::frame.caption;
inline constexpr std::string_view split_group = tools::SplitGroup::frame.caption;

// Busy overlays: 240 x 113 over the middle of their page, with a progress bar along the foot.
inline constexpr std::string_view crypt_busy_text =
    "加解密操作正在进行，\r\n请等待这个提示自动消失！\r\n\r\n期间程序可能无响应，\r\n请不要尝试关闭程序！";
inline constexpr std::string_view split_busy_text =
    "文件分割操作正在进行，\r\n这可能需要较长的时间！\r\n\r\n期间程序可能无响应，\r\n请不要尝试关闭程序！";
inline constexpr std::string_view md5_busy_text =
    "正在计算大文件的MD5值，\r\n这个操作可能需要较长时间！\r\n\r\n期间程序可能无响应，\r\n请不要尝试关闭程序！";

struct OverlayEntry {
  std::string_view name;
  int page;
  ui::Rect at;
  std::string_view text;
};

inline constexpr std::array<OverlayEntry, 4> overlays{{
    {"file_busy", file_page, {334, 163, 240, 113}, crypt_busy_text},
    {"text_busy", text_page, {334, 159, 240, 113}, crypt_busy_text},
    {"split_busy", tools_page, {334, 163, 240, 113}, split_busy_text},
    {"md5_busy", tools_page, {334, 163, 240, 113}, md5_busy_text},
}};
inline constexpr int overlay_bar_height = 10;

}  // namespace quillet::app::layout
