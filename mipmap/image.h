// The decoded form every map reader produces, and the limits every reader checks before it
// allocates anything for a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mipmap {

/// A decoded map: width x height texels of 4 bytes red, green, blue, alpha (not premultiplied),
/// row 0 first (row 0 is t = 0, the top of the picture).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// The bytes of a whole map file.
using Bytes = std::span<const std::uint8_t>;

/// Largest width or height of a map.
inline constexpr std::int64_t max_map_side = 65535;
/// Largest number of texels of a map: 64 Mi (67,108,864, as many as 8192 x 8192), which take
/// 256 MiB at level 0 and a third more for the further levels of the pyramid. The data of a file
/// does not bound its size in every format (an arithmetic-coded JPEG of one flat colour takes
/// the same couple of hundred bytes at any size), so this is what bounds a map's memory.
inline constexpr std::int64_t max_map_texels = std::int64_t{1} << 26;

/// Checks a size read from a header against the limits; on failure writes the reason.
bool check_map_size(std::int64_t width, std::int64_t height, std::string &reason);

/// Checks that a file of file_size bytes is large enough for a map of width x height whose
/// format needs at least least_bytes for it, at the best compression the format reaches; on
/// failure writes "<format> of WxH larger than its data". Readers call it with a size that
/// passed check_map_size, before they allocate anything for the texels.
bool check_map_data(const char *format, std::int64_t width, std::int64_t height, std::int64_t least_bytes,
                    std::size_t file_size, std::string &reason);

// One reader per file format. Each takes the whole file, never reads outside it, and either
// fills image and returns true or leaves a short reason (no file name) and returns false.
bool read_png(Bytes file, Image &image, std::string &reason);
bool read_jpeg(Bytes file, Image &image, std::string &reason);
bool read_bmp(Bytes file, Image &image, std::string &reason);
bool read_raw_map(Bytes file, Image &image, std::string &reason);

/// Picks the reader by the file's first bytes (PNG, JPEG, "BM"); a name ending in ".bmp"
/// (any case) must be a BMP; anything else is a raw map.
bool decode_map(const std::string &name, Bytes file, Image &image, std::string &reason);

} // namespace mipmap
