#include "os/window_reading.h"

#include <gtest/gtest.h>

#include <cstdint>

// Both limits on each side, each one unit either way.
TEST(ReadableSize, TakesTheMinimumAndTheMaximumThemselves) {
    struct Case {
        int width;
        int height;
        bool atLeastMinimum;
        bool readable;
    };
    const Case cases[] = {
        {400, 300, true, true},    {399, 300, false, false},   {400, 299, false, false},   {7680, 4320, true, true},
        {7681, 4320, true, false}, {7680, 4321, true, false},  {1920, 1080, true, true},   {0, 0, false, false},
        {-400, 300, false, false}, {100000, 300, true, false}, {400, 100000, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::IsAtLeastReadableSize(c.width, c.height), c.atLeastMinimum) << c.width << "x" << c.height;
        EXPECT_EQ(os::IsReadableSize(c.width, c.height), c.readable) << c.width << "x" << c.height;
    }
}

// The longer side, either one, is brought to the engine's limit; a picture
// that fits keeps its size; sizes are cut down to whole pixels.
TEST(OcrImageSize, ShrinksTheLongerSideToTheEnginesLimitKeepingTheProportions) {
    struct Case {
        int width;
        int height;
        std::uint32_t maxImageDimension;
        int targetWidth;
        int targetHeight;
    };
    const Case cases[] = {
        {1920, 1080, 10000, 1920, 1080},                                 // fits
        {2600, 1000, 2600, 2600, 1000},                                  // exactly the limit
        {7680, 4320, 2600, 2600, 1462},                                  // 4320 * 2600 / 7680 = 1462.5
        {1000, 5200, 2600, 500, 2600},                                   // the height is the longer side
        {2601, 2601, 2600, 2600, 2600},  {3000, 1001, 1000, 1000, 333},  // 1001 / 3 = 333.67, cut down
    };
    for (const Case& c : cases) {
        const os::ImageSize target = os::OcrImageSize(c.width, c.height, c.maxImageDimension);
        EXPECT_EQ(target.width, c.targetWidth) << c.width << "x" << c.height << " to " << c.maxImageDimension;
        EXPECT_EQ(target.height, c.targetHeight) << c.width << "x" << c.height << " to " << c.maxImageDimension;
    }
}
