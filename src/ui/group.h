// A captioned frame on a page and the controls inside it. A group names its caption and frame
// once; its control table is written in coordinates of the frame (0, 0 at the frame's top left
// corner) and built on the group with the page's builder, and the group puts every control at its
// place on the page.
#pragma once

#include "ui/widgets.h"

#include <string_view>

namespace quillet::ui {

struct GroupFrame {
  std::string_view caption;
  Rect at;  // on its page
};

class Group final : public Container {
public:
  // Adds the frame to page at once. A page with several groups makes every frame before the
  // contents of any, so the frames lie under all of them in the order they are made.
  Group(Container& page, const GroupFrame& frame);
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  // Add to the page, at a place given in the group's coordinates.
  Control& add(const ControlSpec& args) override;
  ReportList& add_list(const ListSpec& args) override;

  // The frame itself: a target of drops, for example.
  [[nodiscard]] Control& frame() const { return frame_; }

private:
  [[nodiscard]] Rect on_page(Rect in_group) const;

  Container& page_;
  Rect at_;
  Control& frame_;
};

}  // namespace quillet::ui
