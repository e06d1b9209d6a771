// Choosing the reader of a map file by its content, and the size limits shared by the readers.
#include "mipmap/image.h"

#include <cstring>

namespace mipmap {

namespace {

std::string size_text(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

bool starts_with(Bytes file, const char *magic, std::size_t n)
{
    return file.size() >= n && std::memcmp(file.data(), magic, n) == 0;
}

// The text after the name's last dot is "bmp" in any case.
bool has_bmp_extension(const std::string &name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4)
        return false;
    const char *ext = name.c_str() + dot + 1;
    return (ext[0] | 0x20) == 'b' && (ext[1] | 0x20) == 'm' && (ext[2] | 0x20) == 'p';
}

} // namespace

bool check_map_size(std::int64_t width, std::int64_t height, std::string &reason)
{
    if (width <= 0 || height <= 0) {
        reason = "invalid size " + size_text(width, height);
        return false;
    }
    if (width > max_map_side || height > max_map_side) {
        reason = "size " + size_text(width, height) + " too large (over " + std::to_string(max_map_side) + " a side)";
        return false;
    }
    if (width * height > max_map_texels) {
        reason = "size " + size_text(width, height) + " too large (over " + std::to_string(max_map_texels) + " texels)";
        return false;
    }
    return true;
}

bool check_map_data(const char *format, std::int64_t width, std::int64_t height, std::int64_t least_bytes,
                    std::size_t file_size, std::string &reason)
{
    if (least_bytes <= std::int64_t(file_size))
        return true;
    reason = std::string(format) + " of " + size_text(width, height) + " larger than its data";
    return false;
}

bool decode_map(const std::string &name, Bytes file, Image &image, std::string &reason)
{
    if (file.empty()) {
        reason = "empty file";
        return false;
    }
    if (starts_with(file, "\x89PNG\r\n\x1a\n", 8))
        return read_png(file, image, reason);
    if (starts_with(file, "\xff\xd8\xff", 3))
        return read_jpeg(file, image, reason);
    const bool bmp_name = has_bmp_extension(name);
    if (starts_with(file, "BM", 2)) {
        if (read_bmp(file, image, reason))
            return true;
        if (bmp_name)
            return false;
        // A raw map 19778 texels wide also starts with "BM": take it when its size fits.
        std::string raw_reason;
        return read_raw_map(file, image, raw_reason);
    }
    if (bmp_name) {
        reason = "not a BMP file";
        return false;
    }
    return read_raw_map(file, image, reason);
}

} // namespace mipmap
