// The tile grid.
#include "tile_grid.h"

#include <cmath>
#include <cstdlib>

namespace cli {

namespace {

// A count of 1 to 5 digits without sign or leading garbage.
bool parse_count(const std::string &digits, int &value)
{
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::atoi(digits.c_str());
    return true;
}

// The first position of part k of n over `positions`: parts differ by at most one position.
int boundary(int k, int n, int positions) { return static_cast<int>(static_cast<long long>(k) * positions / n); }

} // namespace

bool parse_tile_choice(const std::string &text, TileChoice &tile)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    int index = 0, count = 0;
    if (!parse_count(text.substr(0, slash), index) || !parse_count(text.substr(slash + 1), count))
        return false;
    if (count < 1 || count > MaxTiles || index >= count)
        return false;
    tile.index = index;
    tile.count = count;
    return true;
}

bool choose_tile_grid(int count, int traced_columns, int traced_lines, int step_x, int step_y, int &across, int &down)
{
    bool found = false;
    double best = 0;
    for (int a = 1; a <= count; ++a) {
        if (count % a != 0)
            continue;
        const int b = count / a;
        if (a > traced_columns || b > traced_lines)
            continue;
        // How far a tile's sides are from square, the same for tall and wide tiles.
        const double tile_width = static_cast<double>(traced_columns) * step_x / a;
        const double tile_height = static_cast<double>(traced_lines) * step_y / b;
        const double skew = std::fabs(std::log(tile_width / tile_height));
        if (!found || skew < best - 1e-12) {
            found = true;
            best = skew;
            across = a;
            down = b;
        }
    }
    return found;
}

TileCells tile_cells(int index, int across, int down, int traced_columns, int traced_lines)
{
    const int column = index % across, row = index / across;
    return {boundary(column, across, traced_columns), boundary(column + 1, across, traced_columns),
            boundary(row, down, traced_lines), boundary(row + 1, down, traced_lines)};
}

} // namespace cli
