// What `vantelo-render --merge` reads from the tiles it is given: the PNG reader, with its size
// limits, and the tile record of the PNG's text chunk. Each input is read as a PNG file and also
// taken as a record's text. A PNG that reads has a size within the limits and all its pixels; a
// record that parses lies inside its image and reads back the same after it is written again.
#include "fuzz_support.h"

#include "cli/png_input.h"
#include "cli/tile_record.h"

#include <string>

namespace {

bool same(const cli::TileRecord &a, const cli::TileRecord &b)
{
    return a.index == b.index && a.count == b.count && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.image_width == b.image_width && a.image_height == b.image_height &&
           a.scene == b.scene && a.fingerprint == b.fingerprint;
}

// The promises of a record that parsed.
void check_record(const std::string &text)
{
    cli::TileRecord record;
    if (!cli::parse_tile_record(text, record))
        return;
    FUZZ_CHECK(record.index >= 0 && record.index < record.count);
    FUZZ_CHECK(record.width >= 1 && record.height >= 1);
    FUZZ_CHECK(record.x >= 0 && record.y >= 0);
    FUZZ_CHECK(record.x + record.width <= record.image_width && record.y + record.height <= record.image_height);
    cli::TileRecord again;
    FUZZ_CHECK(cli::parse_tile_record(cli::format_tile_record(record), again) && same(record, again));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("tile_png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    check_record(std::string(reinterpret_cast<const char *>(data), size));
    const std::string path = fuzzing::write_file("tile.png", data, size);
    for (const bool pixels : {false, true}) {
        cli::RgbImage image;
        std::vector<cli::PngText> texts;
        if (!cli::read_png(path, pixels, image, texts).empty())
            continue;
        FUZZ_CHECK(image.width >= 1 && image.height >= 1);
        FUZZ_CHECK(static_cast<long long>(image.width) * image.height <= cli::MaxPngPixels);
        if (pixels)
            FUZZ_CHECK(image.rgb.size() ==
                       static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
        for (const cli::PngText &text : texts)
            if (text.keyword == cli::TileKeyword)
                check_record(text.text);
    }
    return 0;
}
