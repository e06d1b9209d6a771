// Writing an RGB image as a PNG file.
#pragma once

#include <string>
#include <vector>

namespace cli {

/// 8-bit RGB pixels, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; ///< width * height * 3 bytes
};

/// A text chunk of a PNG file: its keyword (1 to 79 printable Latin-1 characters) and text.
struct PngText {
    std::string keyword;
    std::string text;
};

/// Writes `image` to `path`, with `texts` as text chunks before the pixels. The file is written
/// under a temporary name beside it and renamed when complete, so a failed write never leaves
/// a file that looks finished. Returns an empty string, or the reason it failed.
std::string write_png(const std::string &path, const RgbImage &image, const std::vector<PngText> &texts = {});

/// Whether write_png could write `path` now: its folder takes a new file and `path` is not a
/// folder. Returns an empty string, or the reason. Leaves nothing behind.
std::string png_target_problem(const std::string &path);

} // namespace cli
