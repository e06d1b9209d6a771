// The renderer's own bitmap reader, which reads single pixels straight from the file for each
// lookup: each input is written to a file and opened as a map, and its pixels are read on a
// grid that takes in every corner. A map that opens has a positive size; a pixel outside it is
// refused; a 24-bit pixel inside it always reads (the file was checked to hold every row).
#include "fuzz_support.h"

#include "render/shading/texture/bmp_map.h"

#include <algorithm>

namespace {

constexpr int Grid = 48; // pixels read along each side at most

// The positions 0..n-1 read along a side: all of them, or Grid spread out with both ends.
int grid_step(int n) { return std::max(1, (n - 1) / (Grid - 1)); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("texture_bmp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzzing::write_file("map.bmp", data, size);
    const fotrel::BmpMap map(path.c_str());
    fotrel::Rgb8 colour{};
    if (map.status() != fotrel::MapStatus::ok) {
        FUZZ_CHECK(map.status() == fotrel::MapStatus::malformed);
        FUZZ_CHECK(!map.pixel(0, 0, colour));
        return 0;
    }
    const int width = map.width(), height = map.height();
    FUZZ_CHECK(width >= 1 && height >= 1);
    const bool direct = size >= 30 && data[28] == 24 && data[29] == 0; // the bit count field
    const int xs = grid_step(width), ys = grid_step(height);
    for (int y = 0;; y = std::min(height - 1, y + ys)) {
        for (int x = 0;; x = std::min(width - 1, x + xs)) {
            const bool read = map.pixel(x, y, colour);
            FUZZ_CHECK(read || !direct);
            if (x == width - 1)
                break;
        }
        if (y == height - 1)
            break;
    }
    for (const auto &[x, y] : {std::pair{-1, 0}, {0, -1}, {width, 0}, {0, height}, {width, height}})
        FUZZ_CHECK(!map.pixel(x, y, colour));
    return 0;
}
