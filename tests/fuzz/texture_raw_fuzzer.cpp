// The renderer's own raw map reader, which reads single pixels straight from the file for each
// lookup: each input is written to a file and opened as a colour map (3 bytes a pixel) and as a
// height map (1 byte). A map that opens has a positive size and every pixel inside it reads (the
// file was checked to hold them all); a pixel outside it is refused.
#include "fuzz_support.h"

#include "render/shading/texture/raw_map.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int Grid = 48; // pixels read along each side at most

int grid_step(int n) { return std::max(1, (n - 1) / (Grid - 1)); }

void check_map(const char *path, int pixel_bytes)
{
    const fotrel::RawMap map(path, pixel_bytes);
    unsigned char bytes[3] = {};
    if (map.status() != fotrel::MapStatus::ok) {
        FUZZ_CHECK(map.status() == fotrel::MapStatus::malformed);
        FUZZ_CHECK(!map.pixel(0, 0, bytes));
        return;
    }
    const int width = map.width(), height = map.height();
    FUZZ_CHECK(width >= 1 && height >= 1);
    const int xs = grid_step(width), ys = grid_step(height);
    for (int y = 0;; y = std::min(height - 1, y + ys)) {
        for (int x = 0;; x = std::min(width - 1, x + xs)) {
            FUZZ_CHECK(map.pixel(x, y, bytes));
            if (x == width - 1)
                break;
        }
        if (y == height - 1)
            break;
    }
    for (const auto &[x, y] : {std::pair{-1, 0}, {0, -1}, {width, 0}, {0, height}, {width, height}})
        FUZZ_CHECK(!map.pixel(x, y, bytes));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("texture_raw");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzzing::write_file("map.raw", data, size);
    check_map(path.c_str(), 3);
    check_map(path.c_str(), 1);
    return 0;
}
