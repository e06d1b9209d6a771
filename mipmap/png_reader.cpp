// PNG files, through libpng's simplified reader: every colour type and bit depth comes out as
// 8-bit RGBA. libpng reports damaged or truncated data (bad CRC, missing image data) as errors.
#include "mipmap/image.h"

#include <png.h>

namespace mipmap {

namespace {

// Deflate expands at most about 1032 to 1, so the rows a PNG holds (at least one bit per texel)
// bound its size by the file's; a header that claims more is damaged.
constexpr std::int64_t max_inflate_ratio = 1100;

// Frees libpng's state of the image on every way out.
struct PngImage {
    png_image png{};
    PngImage() { png.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&png); }
    PngImage(const PngImage &) = delete;
    PngImage &operator=(const PngImage &) = delete;
};

} // namespace

bool read_png(Bytes file, Image &image, std::string &reason)
{
    PngImage guard;
    png_image &png = guard.png;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
        reason = std::string("bad PNG (") + png.message + ")";
        return false;
    }
    const std::int64_t width = png.width;
    const std::int64_t height = png.height;
    if (!check_map_size(width, height, reason))
        return false;
    if ((width + 7) / 8 * height > max_inflate_ratio * std::int64_t(file.size())) {
        reason = "PNG of " + std::to_string(width) + "x" + std::to_string(height) + " larger than its data";
        return false;
    }

    png.format = PNG_FORMAT_RGBA;
    image.width = int(width);
    image.height = int(height);
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        reason = std::string("bad PNG (") + png.message + ")";
        return false;
    }
    return true;
}

} // namespace mipmap
