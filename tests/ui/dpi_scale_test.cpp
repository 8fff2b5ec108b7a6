/*
 * Checks DPI scaling against the 96 DPI base: single values, rectangles whose edges must keep
 * their contact or their gap, and the choice of picture scale among those offered.
 */
#include "ui/dpi_scale.h"

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

TEST(DpiScale, ValuesRoundToTheNearestPixel) {
  struct Case {
    int value, dpi, scaled;
  };
  // Each value is value × dpi / 96 rounded to nearest, with halves away from zero: 13 at 120 gives
  // 16.25, so 16; 15 at 144 gives 22.5, so 23; -7 at 144 gives -10.5, so -11.
  const Case cases[] = {
      {13, 96, 13}, {13, 120, 16}, {13, 144, 20}, {13, 192, 26}, {15, 144, 23},  // 16.25, 19.5, 22.5
      {1, 144, 2},  {3, 120, 4},   {0, 192, 0},   {-7, 144, -11},                 // 1.5, 3.75, -10.5
      {951, 144, 1427}, {100000, 288, 300000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scale(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
  }
}

TEST(DpiScale, RectanglesThatTouchOrStandApartStaySo) {
  // Widths of 1 px at 150 % round to 1 or 2 px; the edges, not the widths, are scaled.
  for (const int dpi : {96, 120, 144, 168, 192, 240}) {
    SCOPED_TRACE(dpi);
    for (int left = 0; left < 20; ++left) {
      // At 144 DPI with left 1, the left edge 1.5 rounds to 2 and the right edge 12 stays 12, so
      // the width is 10 and the touching rectangle's left (8 × 1.5 = 12) lines up exactly.
      const Rect a = scale(Rect{left, 3, 7, 5}, dpi);
      const Rect touching = scale(Rect{left + 7, 8, 9, 4}, dpi);
      const Rect apart = scale(Rect{left + 8, 9, 9, 4}, dpi);
      EXPECT_EQ(a.left + a.width, touching.left);
      EXPECT_EQ(a.top + a.height, touching.top);
      EXPECT_LT(a.left + a.width, apart.left);
      EXPECT_GE(a.width, 7 * dpi / 96);
    }
  }
  // Scaled edges 38 and 1856 give a width of 1818, which is twice 909.
  EXPECT_EQ((scale(Rect{19, 56, 909, 440}, 192).width), 1818);
}

TEST(DpiScale, PicturesComeFromTheSmallestScaleThatIsLargeEnough) {
  struct Case {
    int dpi, percent;
  };
  // The percent picked is the smallest offered one at or above dpi / 96: 97 DPI needs just over
  // 100 %, so 150; 288 DPI needs 300 %, more than any offered, so the largest, 200.
  const Case cases[] = {{96, 100}, {72, 100}, {97, 150}, {120, 150}, {144, 150}, {168, 200}, {192, 200}, {288, 200}};
  for (const Case& c : cases) {
    EXPECT_EQ(picture_scale_for(c.dpi, {100, 150, 200}), c.percent) << c.dpi;
  }
  // With a single scale offered, it is used even at 200 %.
  EXPECT_EQ(picture_scale_for(192, {100}), 100);
}

}  // namespace
}  // namespace quillet::ui
