#include "tools/link_group.h"

#include "ui/control_table.h"

namespace quillet::tools {
namespace {

using ui::Kind;

constexpr int first_top = 30;
constexpr int row_height = 36;

// One row per form, top to bottom in the order of the forms, in the group's coordinates: the
// caption, then the box, whose role is its form.
constexpr int top_of(LinkForm form) { return first_top + static_cast<int>(form) * row_height; }
constexpr ui::Rect caption_at(LinkForm form) { return {14, top_of(form) + 3, 272, 20}; }
constexpr ui::Rect box_at(LinkForm form) { return {290, top_of(form), 590, 24}; }
constexpr int role_of(LinkForm form) { return static_cast<int>(form); }

constexpr std::array<ui::ControlRow, 8> controls{{
    {Kind::label, "原始的下载地址：", caption_at(LinkForm::plain)},
    {Kind::edit, "", box_at(LinkForm::plain), role_of(LinkForm::plain), "link_plain"},
    {Kind::label, "迅雷专用地址：", caption_at(LinkForm::thunder)},
    {Kind::edit, "", box_at(LinkForm::thunder), role_of(LinkForm::thunder), "link_thunder"},
    {Kind::label, "快车第一代专用地址(第二代目前无法解密)：", caption_at(LinkForm::flashget)},
    {Kind::edit, "", box_at(LinkForm::flashget), role_of(LinkForm::flashget), "link_flashget"},
    {Kind::label, "QQ旋风专用地址：", caption_at(LinkForm::qq)},
    {Kind::edit, "", box_at(LinkForm::qq), role_of(LinkForm::qq), "link_qq"},
}};

}  // namespace

LinkGroup::LinkGroup(ui::Container& group) : boxes_(ui::build_controls<4>(group, controls)) {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i]->on_key([this, form = static_cast<LinkForm>(i)] { key_in(form); });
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
