// Putting tiles rendered apart (vantelo-render --tile) together into the whole image, after
// checking that they are tiles of one scene's image and cover it exactly once.
#pragma once

#include "png_output.h"
#include "tile_record.h"

#include <string>
#include <vector>

namespace cli {

/// A tile's file and what its record says.
struct TileFile {
    std::string path;
    TileRecord record;
};

/// The outcome of a step of the merge: status 0, or the exit status (1: the files do not make
/// one image; 2: a file cannot be read) with a message that names the file.
struct MergeResult {
    int status = 0;
    std::string message;
    bool ok() const { return status == 0; }
};

/// Reads the tile records of `paths`.
MergeResult read_tile_records(const std::vector<std::string> &paths, std::vector<TileFile> &tiles);

/// Whether the tiles belong to one scene and one image size and cover that image exactly
/// once: no gap, no overlap.
MergeResult check_tile_cover(const std::vector<TileFile> &tiles);

/// Reads the tiles' pixels into the whole image (after check_tile_cover).
MergeResult assemble_tiles(const std::vector<TileFile> &tiles, RgbImage &whole);

} // namespace cli
