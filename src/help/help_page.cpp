#include "help/help_page.h"

#include "help/addresses.h"
#include "help/user_guide.h"
#include "ui/control_table.h"
#include "ui/group.h"

#include <array>

namespace quillet::help {
namespace {

using ui::Kind;

// The button lies over the picture 12 pixels to the right and 2 down, so a strip of the picture
// along its left edge stays uncovered. Its picture is the cat's, shifted by as much, so the two
// show one cat. Made after the picture, the button lies above it and takes the clicks where the
// two overlap.
constexpr ui::Rect cat_at{32, 256, 100, 100};
constexpr ui::Rect cat_button_at{cat_at.left + 12, cat_at.top + 2, cat_at.width, cat_at.height};

namespace role {
enum Role { guide_link, cat, cat_button, mail_button, web_button, code_box, count };
}  // namespace role

// The two halves of the page, each in its own coordinates: "程序说明" on the left, "建议反馈" on the
// right.
constexpr ui::GroupFrame about_frame{"程序说明", {8, 6, 440, 426}};
constexpr ui::GroupFrame feedback_frame{"建议反馈", {460, 6, 441, 426}};

constexpr std::array<ui::ControlRow, 7> about_controls{{
    {Kind::label,
     "    Quillet是一个以加密为主的小工具箱：用一个密码加密编辑框里的文本和成批的文件，另外带有文件MD5、"
     "文件分割合并、下载地址转换和操作日志。第一次使用前，请先阅读说明文件。",
     {16, 24, 408, 74}, ui::no_role, "help_introduction"},
    {.kind = Kind::label, .caption = "点击阅读说明文件！", .at = {16, 104, 130, 20}, .role = role::guide_link,
     .link = true, .color = ui::theme::highlight},
    {Kind::label, "    更新摘要：\r\n", {16, 140, 200, 20}},
    {Kind::label,
     "    2016年11月28日更新，程序升级为单文件版，随时携带方便，加入文件关联，修复部分工作逻辑，修复部分小Bug。",
     {16, 162, 408, 56}},
    {.kind = Kind::picture, .at = cat_at, .role = role::cat, .name = "cat_picture", .picture = "CAT"},
    // Drawn as the picture alone; its text names it for screen readers.
    {.kind = Kind::button, .caption = "记住这只猫", .at = cat_button_at, .role = role::cat_button,
     .name = "cat_button", .picture = "CAT_BUTTON"},
    {.kind = Kind::label, .caption = "Quillet 3.5\r\n\r\nFrom Corvane\r\n\r\nVer 3.5.11.28", .at = {188, 262, 220, 96},
     .name = "about", .centered = true},
}};
constexpr std::array<ui::ControlRow, 8> feedback_controls{{
    {.kind = Kind::label, .caption = "如您在使用中遇到任何问题，欢迎和我联系！", .at = {16, 26, 408, 22},
     .name = "feedback_heading", .bold = true},
    {Kind::label,
     "     如果您的系统内装有邮件客户端，例如：Outlook，Foxmail，酷邮,闪电邮等，请点击下面的按钮，并在弹出的对话框中"
     "输入需要反馈的内容。",
     {16, 58, 408, 56}},
    {Kind::label,
     "     如果您的系统内没有装有邮件客户端，但是您的系统中装有网页浏览器，如IE,FoxFire,Chrome,世界之窗,傲游等，"
     "请点击下面的按钮，并在弹出的网页中输入需要反馈的内容。",
     {16, 166, 408, 56}},
    {Kind::label,
     "    提示：反馈时请附上您的识别码，它用来整理反馈信息的来源，识别码是一种不可逆的算法，不会泄露您的隐私。"
     "双击下方的识别码，可复制到剪贴板。",
     {16, 276, 408, 74}},
    {Kind::button, "通过邮件客户端反馈信息", {106, 120, 228, 30}, role::mail_button},
    {Kind::button, "通过网页浏览器反馈信息", {106, 228, 228, 30}, role::web_button},
    {Kind::label, "识 别 码：", {16, 369, 68, 20}},
    {.kind = Kind::edit, .caption = "*", .at = {86, 366, 330, 24}, .role = role::code_box,
     .name = "identification_code", .read_only = true},
}};

constexpr std::string_view cat_message = "是的，记住这只猫！\r\n";
constexpr std::string_view web_page_hint = "请点开第一篇日志，并在评论区留言！";
constexpr std::string_view code_copied = "识别码已经复制到剪贴板！";

}  // namespace

HelpPage::HelpPage(ui::Services& services, ui::Container& page, HelpPageLinks links, std::string& program_code)
    : services_(services), links_(std::move(links)), program_code_(program_code) {
  ui::Group about(page, about_frame);
  ui::Group feedback(page, feedback_frame);
  (void)ui::build_controls<role::count>(about, about_controls,
                                        {{role::guide_link, [this] { read_guide(); }},
                                         {role::cat, [this] { show_cat("Corvane"); }},
                                         {role::cat_button,
                                          [this] {
                                            if (!links_.stay_on_top.checked()) show_cat("corvane");
                                          }}});
  const auto made = ui::build_controls<role::count>(feedback, feedback_controls,
                                                    {{role::mail_button, [this] { open_feedback_window(); }},
                                                     {role::web_button, [this] { open_web_page(); }}});
  code_box_ = made[role::code_box];
  code_box_->on_double_click([this] { copy_code(); });
}

void HelpPage::show_identification_code(std::string_view code) { code_box_->set_text(code); }

void HelpPage::read_guide() {
  if (links_.show_text_page) links_.show_text_page();
  if (links_.replace_editor_text) links_.replace_editor_text(user_guide_text());
}

void HelpPage::show_cat(std::string_view caption) {
  services_.boxes.show(std::string(cat_message) + std::string(maker_web_page), caption, ui::Icon::information,
                       ui::Buttons::ok);
}

void HelpPage::open_feedback_window() {
  // Every opening starts afresh.
  feedback_.reset();
  feedback_ = std::make_unique<FeedbackWindow>(services_, links_.window, links_.stay_on_top.checked(), program_code_);
  feedback_->show();
  // A real modal window is closed by now; a test's stays open to be worked.
  if (!feedback_->window().is_open()) feedback_.reset();
}

void HelpPage::open_web_page() {
  if (!links_.stay_on_top.checked()) services_.boxes.inform(web_page_hint);
  services_.shell.open(std::string(maker_web_page) + "/");
}

void HelpPage::copy_code() {
  (void)services_.clipboard.set_text(code_box_->text());
  services_.boxes.inform(code_copied, ui::Icon::information);
}

}  // namespace quillet::help
