/*
 * Checks that add_captioned_box puts a box and then its label on the page, and that a click on the
 * label acts as a click on the box. Each case records what the handler sees, which shows the
 * handler runs after the box has changed. A second test shows that a label with no handler still
 * ticks the box.
 */
#include "ui/captioned_box.h"

#include "support/fake_widgets.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet::ui {
namespace {

TEST(CaptionedBox, TheLabelWorksAsTheBoxAndTheHandlerSeesTheBoxChanged) {
  struct Case {
    Kind kind;
    std::vector<bool> after_clicks;  // the box after each of three clicks: box, label, label
  };
  // A check box flips on each click, giving true, false, true; an option button, once selected,
  // stays selected.
  const Case cases[] = {
      {Kind::check_box, {true, false, true}},
      {Kind::option_button, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    FakeContainer page;
    std::vector<bool> seen;
    Control* made = nullptr;
    // The handler reads made, which is set when this call returns; no click happens before then,
    // so the handler never sees it null.
    made = &add_captioned_box(page,
                              {.caption = "显示密码",
                               .box = {10, 20, 17, 20},
                               .label = label_beside({10, 20, 17, 20}, 80),
                               .name = "show",
                               .kind = c.kind,
                               .box_caption = "hidden"},
                              [&] { seen.push_back(made->checked()); });
    const std::vector<FakeControl*> controls = page.controls();
    ASSERT_EQ(controls.size(), 2u);
    FakeControl& box = *controls[0];
    FakeControl& label = *controls[1];
    EXPECT_EQ(made, &box);
    EXPECT_EQ(box.kind(), c.kind);
    EXPECT_EQ(box.name(), "show");
    EXPECT_EQ(box.text(), "hidden");
    EXPECT_EQ(label.kind(), Kind::label);
    EXPECT_EQ(label.text(), "显示密码");
    const Rect at = label.at();
    // The label from label_beside sits 2 px right of the box (10 + 17 + 2 = 29), starts 1 px
    // higher (19) and is 2 px taller (22), with the given width of 80.
    EXPECT_EQ((std::vector<int>{at.left, at.top, at.width, at.height}), (std::vector<int>{29, 19, 80, 22}));

    box.click();
    label.click();
    label.click();
    EXPECT_EQ(seen, c.after_clicks);
  }
}

TEST(CaptionedBox, WithoutAHandlerTheLabelStillTicksTheBox) {
  FakeContainer page;
  // Only caption, box and label are given; the defaults still make the label tick the box.
  Control& box = add_captioned_box(page, {"本次不计入日志", {0, 0, 17, 20}, {19, 0, 130, 22}});
  page.controls()[1]->click();
  EXPECT_TRUE(box.checked());
}

}  // namespace
}  // namespace quillet::ui
