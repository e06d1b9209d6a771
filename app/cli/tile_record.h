// What a tile's PNG file says about itself: which tile of which scene it is and where it lies
// in the whole image. Kept as a text chunk of the tile's PNG.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

/// The keyword of the text chunk.
inline constexpr const char *TileKeyword = "Vantelo tile";

struct TileRecord {
    int index = 0, count = 0;              ///< tile `index` of `count` (--tile I/N)
    int x = 0, y = 0;                      ///< its top left pixel in the whole image
    int width = 0, height = 0;             ///< its pixels
    int image_width = 0, image_height = 0; ///< the whole image
    std::string scene;                     ///< the script, as named on the command line
    std::string fingerprint;               ///< what tells the scene: see scene_fingerprint
};

/// The record as text, one "name value" line each.
std::string format_tile_record(const TileRecord &record);

/// Reads a record written by format_tile_record; false when anything is missing or out of
/// range (sizes 1 to 65535, the tile inside the image, 0 <= index < count).
bool parse_tile_record(const std::string &text, TileRecord &record);

/// Tells a scene by its run: the mode (render or clear background) and the script's text,
/// hashed (64-bit FNV-1a) and written as 16 hex digits.
class SceneFingerprint {
public:
    explicit SceneFingerprint(int mode);
    void add(const char *bytes, std::size_t size);
    std::string text() const;

private:
    std::uint64_t hash_;
};

} // namespace cli
