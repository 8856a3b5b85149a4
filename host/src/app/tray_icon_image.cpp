/*
 * Rasterises the tray icon into an RGBA buffer. Each pixel gets sixteen sample points, and each
 * one is tested against the rounded square, then the two hands, then the face, then given the
 * gradient. Samples outside the square add nothing, so alpha is the covered fraction and the
 * colour is the mean of the covered samples.
 */
#include "app/tray_icon_image.hpp"

#include <algorithm>
#include <cmath>

namespace marlowen {
namespace {

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

constexpr Colour kTop{1.0, 0.66, 0.30};
constexpr Colour kBottom{0.93, 0.42, 0.08};
constexpr Colour kFace{1.0, 1.0, 1.0};
constexpr Colour kHands{0.72, 0.30, 0.04};

// For size 16: inset 0.64, radius 3.52, lo 4.16, hi 11.84. The point (1, 1) passes the inset test
// but has dx = dy = 3.16, so dx² + dy² is about 19.97, above 12.39, and it falls outside the
// rounded corner.
bool inside_rounded_square(double x, double y, double size) {
    const double inset = size * 0.04;
    const double radius = size * 0.22;
    const double lo = inset + radius;
    const double hi = size - inset - radius;
    // Distance from the inner square whose corners are the arcs' centres.
    const double dx = std::max({lo - x, 0.0, x - hi});
    const double dy = std::max({lo - y, 0.0, y - hi});
    if (x < inset || x > size - inset || y < inset || y > size - inset) return false;
    return dx * dx + dy * dy <= radius * radius;
}

// A stroke with round caps: every point within half the width of the segment.
bool on_segment(double x, double y, double x0, double y0, double x1, double y1, double half) {
    const double vx = x1 - x0;
    const double vy = y1 - y0;
    // t projects the point onto the segment, clamped to [0, 1] so that points past either end
    // measure to the endpoint, which gives the round caps.
    const double t = std::clamp(((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    const double px = x0 + t * vx - x;
    const double py = y0 + t * vy - y;
    return px * px + py * py <= half * half;
}

// Clamps first, then rounds; for example 0.5 gives lround(127.5) = 128.
std::uint8_t channel(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

IconImage draw_tray_icon_image(int size) {
    IconImage image;
    if (size < 1) return image;
    image.size = size;
    image.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const double s = size;
    const double c = s / 2;
    const double face = s * 0.31;
    // The stroke is 7.5% of the size but at least one pixel wide: size 16 gives 1.2, half 0.6;
    // size 8 gives 0.6, raised to 1, half 0.5.
    const double half_stroke = std::max(1.0, s * 0.075) / 2;
    const double inset = s * 0.04;
    constexpr int kGrid = 4;

    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Premultiplied sums over the samples; divided back at the end.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    // With kGrid 4, sample centres sit at 1/8, 3/8, 5/8 and 7/8 of the pixel.
                    const double x = column + (sx + 0.5) / kGrid;
                    const double y = row + (sy + 0.5) / kGrid;
                    if (!inside_rounded_square(x, y, s)) continue;
                    Colour colour;
                    const double dx = x - c;
                    const double dy = y - c;
                    // Hands are tested before the face so they draw over it: one runs up from the
                    // centre by 21% of the size, the other right by 16%.
                    if (on_segment(x, y, c, c, c, c - s * 0.21, half_stroke) ||
                        on_segment(x, y, c, c, c + s * 0.16, c, half_stroke)) {
                        colour = kHands;
                    } else if (dx * dx + dy * dy <= face * face) {
                        colour = kFace;
                    } else {
                        const double t = std::clamp((y - inset) / (s - 2 * inset), 0.0, 1.0);
                        colour = Colour{kTop.r + (kBottom.r - kTop.r) * t,
                                        kTop.g + (kBottom.g - kTop.g) * t,
                                        kTop.b + (kBottom.b - kTop.b) * t};
                    }
                    r += colour.r;
                    g += colour.g;
                    b += colour.b;
                    a += 1;
                }
            }
            std::uint8_t* pixel =
                &image.rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                             static_cast<std::size_t>(column)) *
                            4];
            // A pixel that no sample covered keeps the zero bytes that resize gave it.
            if (a > 0) {
                pixel[0] = channel(r / a);
                pixel[1] = channel(g / a);
                pixel[2] = channel(b / a);
            }
            pixel[3] = channel(a / (kGrid * kGrid));
        }
    }
    return image;
}

}  // namespace marlowen
