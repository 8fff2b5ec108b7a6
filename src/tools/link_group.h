// The download-address group of the tools page: four boxes, one per form of an address. Every
// character key in a box converts that box's text as it was before the key into the other three.
#pragma once

#include "ui/group.h"
#include "ui/services.h"
#include "tools/link_converter.h"

#include <array>

namespace quillet::tools {

class LinkGroup {
public:
  static constexpr ui::GroupFrame frame{"下载地址转换(请键入、粘贴待转换的地址并按|回车键|)", {8, 214, 893, 184}};

  // Creates the group's controls in group, its container (see ui/group.h).
  explicit LinkGroup(ui::Container& group);

private:
  void key_in(LinkForm form);

  std::array<ui::Control*, 4> boxes_{};
};

}  // namespace quillet::tools
