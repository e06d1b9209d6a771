// Cutting a scene's image into tiles that separate processes render: a grid of N tiles chosen
// from N and the image's shape, on the boundaries of its traced positions (pixel blocks).
#pragma once

#include <string>

namespace cli {

/// Tile `index` (from 0) of `count`.
struct TileChoice {
    int index = -1;
    int count = 0;
    bool chosen() const { return count > 0; }
};

/// The largest number of tiles one image is cut into.
inline constexpr int MaxTiles = 65536;

/// Reads "I/N" (0 <= I < N <= MaxTiles); false for anything else.
bool parse_tile_choice(const std::string &text, TileChoice &tile);

/// A rectangle of traced positions: columns [column0, column1), lines [line0, line1).
struct TileCells {
    int column0 = 0, column1 = 0;
    int line0 = 0, line1 = 0;
};

/// The grid of `count` tiles over an image of `traced_columns` by `traced_lines` positions of
/// `step_x` by `step_y` pixels: `across` tiles in each row, `down` rows, their sides as close
/// to square in pixels as the factors of `count` allow. False when `count` does not fit (more
/// tiles than positions in every arrangement).
bool choose_tile_grid(int count, int traced_columns, int traced_lines, int step_x, int step_y, int &across, int &down);

/// Tile `index` of the grid, counted row by row from the top left: the positions it covers.
/// Every tile has at least one position, and the tiles cover the image exactly once.
TileCells tile_cells(int index, int across, int down, int traced_columns, int traced_lines);

} // namespace cli
