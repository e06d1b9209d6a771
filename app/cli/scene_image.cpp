// Reading back a scene's image: the render window's off-screen image for window displays, the
// raw image file for file displays. A raw file has no header: one byte per channel value in the
// order of the display mode's letters, pixels left to right, lines top to bottom.
#include "scene_image.h"

#include "fotrel/display.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace cli {

namespace {

// The largest image read back: no file, however large, makes more than this.
constexpr long long MaxPixels = 64LL * 1024 * 1024;

// The nearest whole number of pixels in a fraction of a resolution, the product taken in float.
int pixels_of(int resolution, float fraction)
{
    return static_cast<int>(std::lround(static_cast<float>(resolution) * fraction));
}

// Bytes one pixel takes in the file, and the positions of r, g and b (-1 when missing).
int mode_layout(const std::string &mode, int offsets[3])
{
    offsets[0] = offsets[1] = offsets[2] = -1;
    int bytes = 0;
    for (char letter : mode) {
        switch (letter) {
        case 'r': offsets[0] = bytes++; break;
        case 'g': offsets[1] = bytes++; break;
        case 'b': offsets[2] = bytes++; break;
        case 'a':
        case 'z':
        case 'd': ++bytes; break;
        case 'n': bytes += 3; break;
        default: break;
        }
    }
    return bytes;
}

bool ends_with_rgb(const std::string &name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char &c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".rgb";
}

// The progress log of an ".rgb" image starts with its columns and lines.
bool log_size(const std::string &image, int &columns, int &lines)
{
    const std::string log = image.substr(0, image.size() - 4) + ".ipr";
    std::FILE *fp = std::fopen(log.c_str(), "rb");
    if (!fp)
        return false;
    long c = 0, l = 0;
    const bool ok = std::fscanf(fp, "%ld %ld", &c, &l) == 2 && c > 0 && l > 0 && c <= 32767 && l <= 32767;
    std::fclose(fp);
    columns = static_cast<int>(c);
    lines = static_cast<int>(l);
    return ok;
}

} // namespace

bool image_layout(const script::DisplayRecord &display, ImageLayout &layout, std::string &why)
{
    layout = ImageLayout{};
    const float crop_w = display.crop[1] - display.crop[0], crop_h = display.crop[3] - display.crop[2];
    layout.width = pixels_of(display.xres, crop_w > 0 && crop_w <= 1 ? crop_w : 1.0f);
    layout.lines = pixels_of(display.yres, crop_h > 0 && crop_h <= 1 ? crop_h : 1.0f);
    if (display.type == "window" || display.type == "fwindow") {
        // The render fills the part of the window its format and crop window give, from the
        // top left corner; the rest of the window image is not the scene's.
        layout.x = std::max(pixels_of(display.xres, display.crop[0]), 0);
        layout.y = std::max(pixels_of(display.yres, display.crop[2]), 0);
        layout.from_window = true;
        return true;
    }
    if (display.type != "file") {
        why = "a \"" + display.type + "\" display cannot be read back";
        return false;
    }
    layout.file = display.name;
    int offsets[3];
    layout.bytes_per_pixel = mode_layout(display.mode, offsets);
    int columns = 0, lines = 0;
    if (ends_with_rgb(display.name) && log_size(display.name, columns, lines)) {
        layout.width = columns;
        layout.lines = lines;
    }
    if (layout.bytes_per_pixel <= 0 || layout.width <= 0) {
        why = "the display mode \"" + display.mode + "\" holds no pixels";
        return false;
    }
    return true;
}

bool scene_image(const script::DisplayRecord &display, RgbImage &image, std::string &why, int file_columns)
{
    image = RgbImage{};
    ImageLayout layout;
    if (!image_layout(display, layout, why))
        return false;
    if (file_columns > 0 && !layout.from_window)
        layout.width = file_columns;

    if (layout.from_window) {
        const OffscreenImage *window = RiGetMem();
        if (!window) {
            why = "there is no render window image";
            return false;
        }
        const int x0 = std::min(layout.x, window->width());
        const int y0 = std::min(layout.y, window->height());
        image.width = std::clamp(layout.width, 1, window->width() - x0);
        image.height = std::clamp(layout.lines, 1, window->height() - y0);
        if (window->width() == x0 || window->height() == y0) {
            why = "the render window image holds none of the scene";
            return false;
        }
        image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t p = window->pixel(x0 + x, y0 + y);
                unsigned char *out = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
                out[0] = static_cast<unsigned char>(p >> 16);
                out[1] = static_cast<unsigned char>(p >> 8);
                out[2] = static_cast<unsigned char>(p);
            }
        return true;
    }

    struct stat info;
    if (::stat(layout.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "cannot read the image file \"" + layout.file + "\"";
        return false;
    }
    int offsets[3];
    mode_layout(display.mode, offsets);
    const long long line_bytes = static_cast<long long>(layout.width) * layout.bytes_per_pixel;
    const long long lines = static_cast<long long>(info.st_size) / line_bytes;
    if (lines <= 0) {
        why = "the image file \"" + layout.file + "\" holds no complete line";
        return false;
    }
    if (lines * layout.width > MaxPixels || lines > 32767) {
        why = "the image file \"" + layout.file + "\" is too large";
        return false;
    }
    std::ifstream in(layout.file, std::ios::binary);
    std::vector<unsigned char> line(static_cast<std::size_t>(line_bytes));
    image.width = layout.width;
    image.height = static_cast<int>(lines);
    image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0);
    for (int y = 0; y < image.height; ++y) {
        if (!in.read(reinterpret_cast<char *>(line.data()), line_bytes)) {
            why = "cannot read the image file \"" + layout.file + "\"";
            image = RgbImage{};
            return false;
        }
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (offsets[c] >= 0)
                    image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c] =
                        line[static_cast<std::size_t>(x) * layout.bytes_per_pixel + offsets[c]];
    }
    return true;
}

} // namespace cli
