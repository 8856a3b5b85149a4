#pragma once

#include <cstdint>
#include <vector>

namespace marlowen {

// The tray icon as pixels, for backends whose tray takes a bitmap rather than a drawn image: an
// orange rounded square, lighter at the top, holding a white clock face whose two dark orange
// hands point to 12 and 3.
struct IconImage {
    int size = 0;
    // Row by row from the top, four bytes a pixel: red, green, blue, alpha; not premultiplied.
    std::vector<std::uint8_t> rgba;
};

// Antialiased by sampling each pixel on a 4 x 4 grid; a size below 1 gives an empty image.
IconImage draw_tray_icon_image(int size);

}  // namespace marlowen
