#include "platform/core/geometry.h"

#include <gtest/gtest.h>

TEST(PlaceOnWorkArea, KeepsTheWholeWindowOnTheArea) {
  const Rect area{0, 24, 1280, 1024};  // a panel along the top
  struct Case {
    Rect frame, want;
  } cases[] = {
      {{100, 100, 500, 400}, {100, 100, 500, 400}},      // fits where it is
      {{900, 700, 1300, 1100}, {880, 624, 1280, 1024}},  // moved back, size kept
      {{100, 100, 1800, 1500}, {0, 24, 1280, 1024}},     // larger than the area: cut and moved
      {{-50, 0, 250, 200}, {0, 24, 300, 224}},           // off the left and under the panel
  };
  for (const Case& c : cases) {
    Rect got = PlaceOnWorkArea(c.frame, area);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
  }
}
