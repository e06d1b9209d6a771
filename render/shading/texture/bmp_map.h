// Windows bitmap files, uncompressed, at 1, 4 or 8 bits per pixel through a colour table or
// at 24 bits (blue, green, red). The colour table follows the information header and the
// pixels follow the table; rows are padded to four bytes.
#pragma once

#include "render/shading/texture/map_file.h"
#include "render/shading/texture/raw_map.h"

#include <cstdint>

namespace fotrel {

/// A pixel's colour in 0..255 steps.
struct Rgb8 {
    unsigned char red, green, blue;
};

class BmpMap {
public:
    /// Opens the bitmap and checks its headers against the file: type "BM", a supported bit
    /// count and compression, and room in the file for the colour table and every row.
    explicit BmpMap(const char *name);

    MapStatus status() const { return status_; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// The pixel in column x of row y, rows counted as a bottom-up file stores them (row 0 is
    /// the bottom of the image); false when the file or the pixel's colour index is bad.
    bool pixel(int x, int y, Rgb8 &colour) const;

private:
    MapFile file_;
    int width_ = 0, height_ = 0;
    int bit_count_ = 0;
    bool bottom_up_ = true;
    std::uint64_t table_ = 0;   // offset of the colour table
    std::uint32_t entries_ = 0; // entries in the colour table
    std::uint64_t pixels_ = 0;  // offset of the first stored row
    std::uint64_t stride_ = 0;  // bytes per stored row
    MapStatus status_ = MapStatus::missing;
};

} // namespace fotrel
