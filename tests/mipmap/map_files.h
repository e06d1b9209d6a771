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

/// A PNG of one bit a texel (white where red is 128 or more, else black), its rows deflated
/// as tightly as zlib can: the most a PNG file compresses.
Bytes png_bilevel_file(const Picture &picture);

/// A JPEG of the picture (grey keeps only the red component).
Bytes jpeg_file(const Picture &picture, bool grey = false, int quality = 95);

/// The codings of a JPEG, each as small as it makes a file: Huffman tables fitted to the
/// picture, and a progressive file in one DC scan of every component (without successive
/// approximation) and one AC scan a component.
enum class JpegCoding { Huffman, Progressive, Arithmetic, ArithmeticProgressive };
Bytes jpeg_file(const Picture &picture, JpegCoding coding, bool grey = false);

/// The file with the size its header declares replaced: a JPEG's frame header, a PNG's header
/// chunk (with its CRC made right, so that only the size is wrong).
Bytes with_jpeg_size(Bytes jpeg, std::uint16_t width, std::uint16_t height);
Bytes with_png_size(Bytes png, std::uint32_t width, std::uint32_t height);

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
