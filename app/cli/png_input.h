// Reading PNG files written by this program back: their size, text chunks and pixels.
#pragma once

#include "png_output.h"

#include <string>
#include <vector>

namespace cli {

/// The largest PNG read: as many pixels as the largest image the program writes.
inline constexpr long long MaxPngPixels = 64LL * 1024 * 1024;

/// Reads `path`: its size into `image` and the text chunks before its pixels into `texts`;
/// with `pixels` also the pixels, as 8-bit RGB (other colour types are converted, alpha is
/// dropped). Returns an empty string, or the reason (not a PNG, damaged, too large).
std::string read_png(const std::string &path, bool pixels, RgbImage &image, std::vector<PngText> &texts);

} // namespace cli
