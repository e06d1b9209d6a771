// Small map files written by the tests themselves: PNG and JPEG through libpng and libjpeg,
// BMP and raw maps byte by byte, in a temporary folder that is removed afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace maptest {

using Bytes = std::vector<std::uint8_t>;

/// One texel of a test picture, 0..255 per component.
struct Texel {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Texel &, const Texel &) = default;
};

/// A test picture, row 0 (the top, t = 0) first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Texel> texels;

    Picture(int w, int h, Texel fill = {}) : width(w), height(h), texels(std::size_t(w * h), fill) {}
    Texel &at(int x, int y) { return texels[std::size_t(y * width + x)]; }
    const Texel &at(int x, int y) const { return texels[std::size_t(y * width + x)]; }
};

/// PNG kinds the writer makes.
enum class PngKind { rgb, rgba, grey };
Bytes png_file(const Picture &picture, PngKind kind = PngKind::rgb);

/// A JPEG of the picture (grey keeps only the red component).
Bytes jpeg_file(const Picture &picture, bool grey = false, int quality = 95);

/// A BMP of the given bit count. For 1, 4 and 8 bits the picture's colours must be in palette,
/// which becomes the colour table (colours used = palette size, or 0 when full_table).
/// Rows are written bottom-up unless top_down.
Bytes bmp_file(const Picture &picture, int bits, const std::vector<Texel> &palette = {}, bool top_down = false,
               bool full_table = false);

/// A raw map: 16-bit width and height, then 3 bytes per texel, or 1 (red) when height_map.
Bytes raw_file(const Picture &picture, bool height_map = false);

/// Little-endian patches for damaging headers.
void put_u16(Bytes &bytes, std::size_t at, std::uint32_t value);
void put_u32(Bytes &bytes, std::size_t at, std::uint32_t value);

/// A fresh folder under $TMPDIR (or /tmp), removed with everything in it by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    /// Writes bytes to the file name inside the folder and returns its full name.
    std::string write(const std::string &name, const Bytes &bytes) const;

private:
    std::string path_;
};

} // namespace maptest
