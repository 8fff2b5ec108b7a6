#include "tools/link_group.h"

namespace quillet::tools {
namespace {

using ui::Kind;

struct Row {
  LinkForm form;
  std::string_view caption;
  std::string_view name;
};

// Top to bottom, inside the group box at (8, 214), 893 x 184.
constexpr std::array<Row, 4> rows{{
    {LinkForm::plain, "原始的下载地址：", "link_plain"},
    {LinkForm::thunder, "迅雷专用地址：", "link_thunder"},
    {LinkForm::flashget, "快车第一代专用地址(第二代目前无法解密)：", "link_flashget"},
    {LinkForm::qq, "QQ旋风专用地址：", "link_qq"},
}};
constexpr int first_top = 244;
constexpr int row_height = 36;
constexpr int caption_left = 22;
constexpr int caption_width = 272;
constexpr int box_left = 298;
constexpr int box_width = 590;

}  // namespace

LinkGroup::LinkGroup(ui::Container& page) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int top = first_top + static_cast<int>(i) * row_height;
    page.add(ui::control_spec(Kind::label, rows[i].caption, {caption_left, top + 3, caption_width, 20}));
    ui::Control& box = page.add(ui::control_spec(Kind::edit, "", {box_left, top, box_width, 24}, rows[i].name));
    box.on_key([this, form = rows[i].form] { key_in(form); });
    boxes_[static_cast<std::size_t>(rows[i].form)] = &box;
  }
}

void LinkGroup::key_in(LinkForm form) {
  const std::string text = boxes_[static_cast<std::size_t>(form)]->text();
  if (text.empty()) return;
  const auto forms = convert_from(form, text);
  // The plain box first, then the others from it; the box typed in stays as it is.
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (i != static_cast<std::size_t>(form)) boxes_[i]->set_text(forms[i]);
  }
}

}  // namespace quillet::tools
