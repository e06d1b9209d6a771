// Windows bitmap files, uncompressed, at 1, 4 or 8 bits per pixel through a colour table or
// at 24 bits (blue, green, red); the headers are decoded by mipmap/map_header.h. The pixels are
// taken to follow the colour table, and every stored row must be whole, padding included.
#pragma once

#include "render/shading/texture/map_file.h"
#include "render/shading/texture/raw_map.h"

#include "mipmap/map_header.h"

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
    mipmap::BmpHeader header_;
    int width_ = 0, height_ = 0;
    MapStatus status_ = MapStatus::missing;
};

} // namespace fotrel
