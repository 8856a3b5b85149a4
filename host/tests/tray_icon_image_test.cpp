/*
 * Checks the tray icon rasteriser: draw_tray_icon_image(n) returns an n by n buffer of four RGBA
 * bytes per pixel in row order. It is sampled at chosen points with a small tolerance, checked for
 * antialiased edges and mirror symmetry, and tried with sizes of zero or below.
 */
#include "app/tray_icon_image.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace marlowen::testing {
namespace {

struct Pixel {
    int column;
    int row;
    std::array<int, 4> rgba;
    const char* what;
};

// The index is (row * size + column) * 4; for example, column 2, row 1 of a 36-pixel image starts
// at byte (36 + 2) * 4 = 152.
std::array<int, 4> pixel_at(const IconImage& image, int column, int row) {
    const auto at = static_cast<std::size_t>((row * image.size + column) * 4);
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

TEST(TrayIconImageTest, DrawsTheClockOnTheOrangeSquare) {
    const IconImage image = draw_tray_icon_image(36);
    ASSERT_EQ(image.size, 36);
    ASSERT_EQ(image.rgba.size(), 36u * 36u * 4u);
    const std::array<Pixel, 7> cases = {{
        {0, 0, {0, 0, 0, 0}, "outside the rounded corner"},
        {35, 35, {0, 0, 0, 0}, "outside the rounded corner"},
        {11, 18, {255, 255, 255, 255}, "clock face"},
        {17, 13, {184, 77, 10, 255}, "hand towards 12"},
        {22, 17, {184, 77, 10, 255}, "hand towards 3"},
        {18, 2, {253, 166, 74, 255}, "square near its top"},
        {18, 33, {238, 110, 22, 255}, "square near its bottom"},
    }};
    for (const Pixel& c : cases) {
        const auto got = pixel_at(image, c.column, c.row);
        for (std::size_t i = 0; i < 4; ++i) {
            // The gradient's exact value depends on where in the row the samples fall.
            EXPECT_LE(std::abs(got[i] - c.rgba[i]), 4)
                << c.what << " at " << c.column << "," << c.row << " channel " << i;
        }
    }
}

TEST(TrayIconImageTest, EdgesAreAntialiasedAndTheImageIsSymmetric) {
    const IconImage image = draw_tray_icon_image(32);
    // The arc of the top-left corner crosses this pixel: partly covered.
    int partial = 0;
    for (int i = 0; i < 32; ++i) {
        const int alpha = pixel_at(image, i, 1)[3];
        if (alpha > 0 && alpha < 255) ++partial;
        // Left and right halves mirror each other away from the hand towards 3.
        EXPECT_EQ(pixel_at(image, i, 4), pixel_at(image, 31 - i, 4)) << i;
    }
    // At least one pixel of row 1 is partly transparent.
    EXPECT_GT(partial, 0);
}

// Zero and negative sizes give an empty buffer, while size 1 gives one pixel of four bytes.
TEST(TrayIconImageTest, NoSizeGivesNoImage) {
    EXPECT_TRUE(draw_tray_icon_image(0).rgba.empty());
    EXPECT_TRUE(draw_tray_icon_image(-3).rgba.empty());
    EXPECT_EQ(draw_tray_icon_image(1).rgba.size(), 4u);
}

}  // namespace
}  // namespace marlowen::testing
