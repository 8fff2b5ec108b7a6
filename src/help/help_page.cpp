#include "help/help_page.h"

#include "help/addresses.h"
#include "help/user_guide.h"

#include <array>

namespace quillet::help {
namespace {

using ui::Kind;

struct Text {
  std::string_view caption;
  ui::Rect at;  // in page coordinates, inside the group box
};

// "程序说明", left of the page.
constexpr Text introduction{
    "    Quillet是一个以加密为主的小工具箱：用一个密码加密编辑框里的文本和成批的文件，另外带有文件MD5、"
    "文件分割合并、下载地址转换和操作日志。第一次使用前，请先阅读说明文件。",
    {24, 30, 408, 74}};
constexpr Text guide_link{"点击阅读说明文件！", {24, 110, 130, 20}};
constexpr std::array<Text, 2> update_texts{{
    {"    更新摘要：\r\n", {24, 146, 200, 20}},
    {"    2016年11月28日更新，程序升级为单文件版，随时携带方便，加入文件关联，修复部分工作逻辑，修复部分小Bug。",
     {24, 168, 408, 56}},
}};
// The button lies over the picture 12 pixels to the right and 2 down, so a strip of the picture
// along its left edge stays uncovered. Its picture is the cat's, shifted by as much, so the two
// show one cat.
constexpr ui::Rect cat_at{40, 262, 100, 100};
constexpr ui::Rect cat_button_at{cat_at.left + 12, cat_at.top + 2, cat_at.width, cat_at.height};
constexpr Text about{"Quillet 3.5\r\n\r\nFrom Corvane\r\n\r\nVer 3.5.11.28", {196, 268, 220, 96}};

// "建议反馈", right of the page.
constexpr Text feedback_heading{"如您在使用中遇到任何问题，欢迎和我联系！", {476, 32, 408, 22}};
constexpr std::array<Text, 3> explanations{{
    {"     如果您的系统内装有邮件客户端，例如：Outlook，Foxmail，酷邮,闪电邮等，请点击下面的按钮，并在弹出的对话框中"
     "输入需要反馈的内容。",
     {476, 64, 408, 56}},
    {"     如果您的系统内没有装有邮件客户端，但是您的系统中装有网页浏览器，如IE,FoxFire,Chrome,世界之窗,傲游等，"
     "请点击下面的按钮，并在弹出的网页中输入需要反馈的内容。",
     {476, 172, 408, 56}},
    {"    提示：反馈时请附上您的识别码，它用来整理反馈信息的来源，识别码是一种不可逆的算法，不会泄露您的隐私。"
     "双击下方的识别码，可复制到剪贴板。",
     {476, 282, 408, 74}},
}};
constexpr Text mail_button{"通过邮件客户端反馈信息", {566, 126, 228, 30}};
constexpr Text web_button{"通过网页浏览器反馈信息", {566, 234, 228, 30}};
constexpr Text code_caption{"识 别 码：", {476, 375, 68, 20}};
constexpr ui::Rect code_box_at{546, 372, 330, 24};

constexpr std::string_view cat_message = "是的，记住这只猫！\r\n";
constexpr std::string_view web_page_hint = "请点开第一篇日志，并在评论区留言！";
constexpr std::string_view code_copied = "识别码已经复制到剪贴板！";

}  // namespace

HelpPage::HelpPage(platform::Services& services, ui::Container& page, HelpPageLinks links, std::string& program_code)
    : services_(services), page_(page), links_(std::move(links)), program_code_(program_code) {
  build_about_group();
  build_feedback_group();
}

void HelpPage::build_about_group() {
  page_.add(ui::control_spec(Kind::label, introduction.caption, introduction.at, "help_introduction"));
  auto link = ui::control_spec(Kind::label, guide_link.caption, guide_link.at);
  link.color = ui::theme::highlight;
  page_.add(link).on_click([this] { read_guide(); });
  for (const Text& text : update_texts) page_.add(ui::control_spec(Kind::label, text.caption, text.at));

  auto cat = ui::control_spec(Kind::picture, "", cat_at, "cat_picture");
  cat.picture = "CAT";
  page_.add(cat).on_click([this] { show_cat("Corvane"); });
  // Made after the picture, the button lies above it and takes the clicks where the two overlap.
  auto button = ui::control_spec(Kind::button, "", cat_button_at, "cat_button");
  button.picture = "CAT_BUTTON";
  page_.add(button).on_click([this] {
    if (!links_.stay_on_top.checked()) show_cat("corvane");
  });
  auto about_text = ui::control_spec(Kind::label, about.caption, about.at, "about");
  about_text.centered = true;
  page_.add(about_text);
}

void HelpPage::build_feedback_group() {
  auto heading = ui::control_spec(Kind::label, feedback_heading.caption, feedback_heading.at, "feedback_heading");
  heading.bold = true;
  page_.add(heading);
  for (const Text& text : explanations) page_.add(ui::control_spec(Kind::label, text.caption, text.at));
  page_.add(ui::control_spec(Kind::button, mail_button.caption, mail_button.at)).on_click([this] {
    open_feedback_window();
  });
  page_.add(ui::control_spec(Kind::button, web_button.caption, web_button.at)).on_click([this] { open_web_page(); });
  page_.add(ui::control_spec(Kind::label, code_caption.caption, code_caption.at));
  code_box_ = &page_.add(ui::control_spec(Kind::edit, "*", code_box_at, "identification_code"));
  code_box_->on_double_click([this] { copy_code(); });
}

void HelpPage::show_identification_code(std::string_view code) { code_box_->set_text(code); }

void HelpPage::read_guide() {
  if (links_.show_text_page) links_.show_text_page();
  if (replace_editor_text) replace_editor_text(user_guide_text());
}

void HelpPage::show_cat(std::string_view caption) {
  services_.boxes.show(std::string(cat_message) + std::string(maker_web_page), caption, platform::Icon::information,
                       platform::Buttons::ok);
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
  services_.boxes.inform(code_copied, platform::Icon::information);
}

}  // namespace quillet::help
