#include "ui/group.h"

#include "support/fake_widgets.h"
#include "ui/control_table.h"

#include <gtest/gtest.h>

#include <array>

namespace quillet::ui {
namespace {

bool same_place(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The frame comes first; every control of the table, the label of a captioned box and a list
// land on the page shifted by the frame's corner, in the order of the table.
TEST(Group, PutsTheFrameThenItsControlsAtTheirPlacesOnThePage) {
  FakeContainer page;
  Group group(page, {"常规设置", {460, 222, 441, 210}});
  constexpr std::array<ControlRow, 2> rows{{
      {Kind::button, "保存", {16, 30, 100, 28}, 0},
      {.kind = Kind::check_box, .caption = "显示密码", .at = {16, 70, 17, 20}, .label = {36, 71, 80, 20}},
  }};
  const auto made = build_controls<1>(group, rows);
  ListSpec list;
  list.at = {8, 100, 300, 90};
  list.name = "rows";
  group.add_list(list);

  const std::vector<FakeControl*> controls = page.controls();
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(&group.frame(), controls[0]);
  EXPECT_EQ(controls[0]->kind(), Kind::group_box);
  EXPECT_EQ(controls[0]->text(), "常规设置");
  EXPECT_EQ(made[0], controls[1]);
  const Rect expected[] = {{460, 222, 441, 210}, {476, 252, 100, 28}, {476, 292, 17, 20}, {496, 293, 80, 20}};
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_TRUE(same_place(controls[i]->at(), expected[i])) << i;
  }
  ASSERT_EQ(page.lists().size(), 1u);
  EXPECT_TRUE(same_place(page.lists()[0]->spec().at, {468, 322, 300, 90}));
}

}  // namespace
}  // namespace quillet::ui
