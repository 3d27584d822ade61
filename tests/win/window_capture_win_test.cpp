// Capturing depends on which window is in front and on nothing covering it:
// these cases run alone on the display.
#include "os/window_capture_win.h"

#include <gtest/gtest.h>

#include "painted_window_win.h"

using namespace painted_window;

TEST(WindowCapture, TheForegroundWindowIsCopiedScaledAndTopDown) {
    TestWindow window(640, 480);
    ASSERT_TRUE(MakeForeground(window.handle()));
    // Four bytes for each pixel of the scaled picture, which is half the client area each way.
    std::vector<std::uint8_t> pixels(320 * 240 * 4, 0);
    ASSERT_EQ(CaptureClientArea(window.handle(), 640, 480, 320, 240, pixels), CaptureOutcome::Captured);
    // Row 5 shows the top colour only if rows run downwards. Rows 100 and 140 lie on either side
    // of the middle row, 120, so a picture copied without scaling would show there too.
    EXPECT_EQ(At(pixels, 320, 5, 5), kTopPixel);
    EXPECT_EQ(At(pixels, 320, 300, 100), kTopPixel);
    EXPECT_EQ(At(pixels, 320, 5, 230), kBottomPixel);
    EXPECT_EQ(At(pixels, 320, 300, 140), kBottomPixel);
}

TEST(WindowCapture, ABackgroundWindowPaintsItselfOnlyUnscaled) {
    TestWindow background(640, 480);
    TestWindow front(500, 400);
    // Brought forward last, so the other window is behind it when captured.
    ASSERT_TRUE(MakeForeground(front.handle()));
    std::vector<std::uint8_t> pixels(640 * 480 * 4, 0);
    ASSERT_EQ(CaptureClientArea(background.handle(), 640, 480, 640, 480, pixels), CaptureOutcome::Captured);
    EXPECT_EQ(At(pixels, 640, 10, 10), kTopPixel);
    EXPECT_EQ(At(pixels, 640, 630, 470), kBottomPixel);

    // Starts as zeros, so the last check can tell that the refused capture left that pixel
    // untouched.
    std::vector<std::uint8_t> scaled(320 * 240 * 4, 0);
    EXPECT_EQ(CaptureClientArea(background.handle(), 640, 480, 320, 240, scaled), CaptureOutcome::Failed);
    EXPECT_EQ(At(scaled, 320, 10, 10), (Pixel{0, 0, 0, 0}));
}
