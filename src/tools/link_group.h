// The download-address group of the tools page: four boxes, one per form of an address. Every
// character key in a box converts that box's text as it was before the key into the other three.
#pragma once

#include "ui/services.h"
#include "tools/link_converter.h"

#include <array>

namespace quillet::tools {

class LinkGroup {
public:
  // Creates the group's controls on the page.
  explicit LinkGroup(ui::Container& page);

private:
  void key_in(LinkForm form);

  std::array<ui::Control*, 4> boxes_{};
};

}  // namespace quillet::tools
