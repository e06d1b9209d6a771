// The raw map file: 16-bit little-endian width and height (decoded by mipmap/map_header.h),
// then the pixels row by row from row 0, each row from column 0; 3 bytes (red, green, blue)
// per pixel in a colour map, 1 byte in a height map.
#pragma once

#include "render/shading/texture/map_file.h"

namespace fotrel {

enum class MapStatus { ok, missing, malformed };

class RawMap {
public:
    /// Opens the map and checks that the file holds all the pixels its header announces.
    RawMap(const char *name, int pixel_bytes);

    MapStatus status() const { return status_; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// Reads the pixel_bytes bytes of the pixel in column x of row y (both in range).
    bool pixel(int x, int y, unsigned char *bytes) const;

private:
    MapFile file_;
    int pixel_bytes_;
    int width_ = 0, height_ = 0;
    MapStatus status_ = MapStatus::missing;
};

} // namespace fotrel
