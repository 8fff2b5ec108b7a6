/*
 * Builds the group's frame on its page as soon as the group is made. It then shifts each later
 * control or list from frame coordinates by the frame's top left corner before the page adds it.
 */
#include "ui/group.h"

namespace quillet::ui {
namespace {

Control& add_frame(Container& page, const GroupFrame& frame) {
  ControlSpec spec;
  spec.kind = Kind::group_box;
  spec.caption = frame.caption;
  spec.at = frame.at;
  return page.add(spec);
}

}  // namespace

Group::Group(Container& page, const GroupFrame& frame) : page_(page), at_(frame.at), frame_(add_frame(page, frame)) {}

Rect Group::on_page(Rect in_group) const {
  // Only the origin moves and the size stays: a frame at (10, 40) puts a control given at (5, 20,
  // 80, 24) at (15, 60, 80, 24) on the page.
  return {at_.left + in_group.left, at_.top + in_group.top, in_group.width, in_group.height};
}

Control& Group::add(const ControlSpec& args) {
  ControlSpec placed = args;
  placed.at = on_page(args.at);
  return page_.add(placed);
}

ReportList& Group::add_list(const ListSpec& args) {
  ListSpec placed = args;
  placed.at = on_page(args.at);
  return page_.add_list(placed);
}

}  // namespace quillet::ui
