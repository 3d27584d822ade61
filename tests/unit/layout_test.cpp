/*
 * Checks how PlaceControl turns a record drawn for a client 780 wide into a position: left and
 * width follow the client's width, the top stays, and the log box takes its height from the
 * client's height.
 */
#include <gtest/gtest.h>

#include "app/layout.h"

namespace {

bool operator==(const Placement& a, const Placement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

TEST(PlaceControl, ScalesLeftAndWidthWithTheClientWidthAndKeepsTheTop) {
    const LayoutRecord server{40, 269, 740, 305};
    EXPECT_TRUE(PlaceControl(server, 780, 900, false) == (Placement{40, 269, 700, 36}));
    EXPECT_TRUE(PlaceControl(server, 1560, 900, false) == (Placement{80, 269, 1400, 36}));
    // 1000 / 780 scale, rounded half up: 40 * 1.2821 = 51.28, 700 * 1.2821 = 897.4
    EXPECT_TRUE(PlaceControl(server, 1000, 300, false) == (Placement{51, 269, 897, 36}));
}

TEST(PlaceControl, LogBoxFillsTheHeightBelowItsTopButNeverUnder112) {
    const LayoutRecord logBox{40, 690, 740, 845};
    EXPECT_EQ(PlaceControl(logBox, 780, 1200, true).height, 1200 - 690 - 15);
    // 817 - 690 - 15 is exactly 112, while a height of 600 would give -105.
    EXPECT_EQ(PlaceControl(logBox, 780, 817, true).height, 112);
    EXPECT_EQ(PlaceControl(logBox, 780, 600, true).height, 112);
    EXPECT_EQ(PlaceControl(logBox, 780, 600, true).y, 690);
}
