// The pixels a scene's display received, as an RGB image.
#pragma once

#include "png_output.h"
#include "script/binding.h"

#include <string>

namespace cli {

/// Where the image of a display can be read, and its size.
struct ImageLayout {
    bool from_window = false; ///< the render window's off-screen image
    std::string file;         ///< else the raw image file
    int width = 0;            ///< pixels per line of the image (and of the file)
    int bytes_per_pixel = 0;  ///< channel values per pixel in the file's mode
    int lines = 0;            ///< lines the render is expected to write
    int x = 0, y = 0;         ///< where the image starts in the render window's image
};

/// The layout of `display`; false with the reason when its pixels cannot be read back.
bool image_layout(const script::DisplayRecord &display, ImageLayout &layout, std::string &why);

/// Reads the image of `display`; false with the reason. `file_columns`, when above 0, is the
/// width of a raw image file's lines (a tile's file holds the tile's columns).
bool scene_image(const script::DisplayRecord &display, RgbImage &image, std::string &why, int file_columns = 0);

} // namespace cli
