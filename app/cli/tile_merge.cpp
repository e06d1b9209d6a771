// The merge of tiles.
#include "tile_merge.h"

#include "png_input.h"

#include <algorithm>
#include <cstring>

namespace cli {

namespace {

// Merges tiles in three steps that share one vector of TileFile. read_tile_records fills it from
// the files' text records, check_tile_cover compares the records and lays their rectangles on a
// grid of edges to find overlaps and gaps, and assemble_tiles reads the files again and copies
// their rows into place. The order matters: the copying trusts the positions that the first two
// steps checked, and it takes the first tile without asking whether there is one. Each step
// returns at its first failure, with the message for the user already built.
MergeResult refused(const std::string &message) { return {1, message}; }

std::string quoted(const std::string &path) { return "'" + path + "'"; }

std::string size_text(int width, int height) { return std::to_string(width) + "×" + std::to_string(height); }

std::string place_text(int x, int y, int width, int height)
{
    return "the " + size_text(width, height) + " pixels at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The grid of the tiles' edges: every cell lies wholly inside or outside each tile.
struct EdgeGrid {
    // Sorted and without duplicates; cell i spans xs[i] up to, but not including, xs[i + 1]. Tiles
    // at 0 and 50, each 50 wide, in an image 100 wide give xs = {0, 50, 100}, so two cells.
    std::vector<int> xs, ys;

    // Needs at least one tile, and tiles that agree on the image size, since only the first one's
    // size is used.
    explicit EdgeGrid(const std::vector<TileFile> &tiles)
    {
        const TileRecord &first = tiles.front().record;
        // The image's own borders go in first, so a margin that no tile touches still becomes a
        // cell and shows up as a gap.
        xs = {0, first.image_width};
        ys = {0, first.image_height};
        for (const TileFile &tile : tiles) {
            xs.push_back(tile.record.x);
            xs.push_back(tile.record.x + tile.record.width);
            ys.push_back(tile.record.y);
            ys.push_back(tile.record.y + tile.record.height);
        }
        for (std::vector<int> *edges : {&xs, &ys}) {
            // std::unique only drops equal neighbours, so the sort has to come before it.
            std::sort(edges->begin(), edges->end());
            edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
        }
    }
    // The value must be one of the edges; lower_bound then lands exactly on it. In {0, 50, 100}
    // the value 50 gives 1.
    static int index(const std::vector<int> &edges, int value)
    {
        return static_cast<int>(std::lower_bound(edges.begin(), edges.end(), value) - edges.begin());
    }
};

// The tiles of a full set (all of one count) that are not there, as "tile 3 of 4" or
// "tiles 3, 5 of 8"; empty when the counts differ.
std::string missing_tiles(const std::vector<TileFile> &tiles)
{
    // parse_tile_record has made sure that each index is below its own count, so once the counts
    // agree the index fits the vector.
    const int count = tiles.front().record.count;
    std::vector<bool> present(static_cast<std::size_t>(count), false);
    for (const TileFile &tile : tiles) {
        // Tiles of different counts come from different grids, so their indices cannot be
        // compared.
        if (tile.record.count != count)
            return {};
        present[static_cast<std::size_t>(tile.record.index)] = true;
    }
    std::string list;
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        if (present[static_cast<std::size_t>(i)])
            continue;
        // The list stops at eight indices, but the counting goes on for the total given after it.
        if (++missing <= 8)
            list += (list.empty() ? "" : ", ") + std::to_string(i);
    }
    // A gap does not imply a missing index: the positions come from the records, not from the
    // indices. The message then gets no hint.
    if (missing == 0)
        return {};
    if (missing > 8)
        list += ", ... (" + std::to_string(missing) + " in all)";
    return std::string(missing == 1 ? " (tile " : " (tiles ") + list + " of " + std::to_string(count) + " missing)";
}

} // namespace

// Keeps the order of the paths. After a failure the vector holds the tiles read before the bad
// file.
MergeResult read_tile_records(const std::vector<std::string> &paths, std::vector<TileFile> &tiles)
{
    tiles.clear();
    for (const std::string &path : paths) {
        RgbImage image;
        std::vector<PngText> texts;
        const std::string why = read_png(path, false, image, texts);
        if (!why.empty())
            return {2, "cannot read " + quoted(path) + ": " + why};
        const auto chunk =
            std::find_if(texts.begin(), texts.end(), [](const PngText &text) { return text.keyword == TileKeyword; });
        if (chunk == texts.end())
            return refused(quoted(path) + " is not a tile: it has no tile record (vantelo-render --tile writes one)");
        TileFile tile{path, {}};
        if (!parse_tile_record(chunk->text, tile.record))
            return refused(quoted(path) + " is not a tile: its tile record is damaged");
        // All later geometry rests on the record alone, so it has to agree with the real image
        // here.
        if (image.width != tile.record.width || image.height != tile.record.height)
            return refused(quoted(path) + ": its tile record says " + size_text(tile.record.width, tile.record.height) +
                           ", but the image is " + size_text(image.width, image.height));
        tiles.push_back(std::move(tile));
    }
    return {};
}

// Compares identity first, then image size, then cover, because the grid only makes sense for
// tiles of one image.
MergeResult check_tile_cover(const std::vector<TileFile> &tiles)
{
    if (tiles.empty())
        return {2, "no tiles to merge"};
    const TileFile &first = tiles.front();
    for (const TileFile &tile : tiles) {
        const TileRecord &r = tile.record, &f = first.record;
        if (r.fingerprint != f.fingerprint) {
            // The scene name only picks the wording. Tiles with equal fingerprints pass even when
            // their scene names differ.
            if (r.scene == f.scene)
                return refused(quoted(tile.path) + " is a tile of another version of " + quoted(r.scene) + " than " +
                               quoted(first.path) + " (the script's text, or the mode it rendered in, differs)");
            return refused(quoted(tile.path) + " is a tile of another scene (" + quoted(r.scene) + ") than " +
                           quoted(first.path) + " (" + quoted(f.scene) + ")");
        }
        if (r.image_width != f.image_width || r.image_height != f.image_height)
            return refused(quoted(tile.path) + " is a tile of a " + size_text(r.image_width, r.image_height) +
                           " image, " + quoted(first.path) + " of a " + size_text(f.image_width, f.image_height) +
                           " one");
    }

    // Each cell of the edge grid belongs to at most one tile, and every cell to one.
    const EdgeGrid grid(tiles);
    // n edges bound n - 1 cells. Both are at least 1, as the image's sides are at least 1.
    const std::size_t across = grid.xs.size() - 1, down = grid.ys.size() - 1;
    // The cells can grow with the square of the number of tiles, so this limit comes before the
    // allocation.
    if (across * down > static_cast<std::size_t>(MaxPngPixels))
        return refused("the tiles' edges make too fine a grid to check (" + std::to_string(tiles.size()) + " tiles)");
    // Holds a position in the tiles vector, not a record's index; -1 means that no tile has
    // claimed the cell yet.
    std::vector<int> owner(across * down, -1);
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const TileRecord &r = tiles[t].record;
        // Both edges were put into the grid by its constructor, so the lookups are exact and i0 to
        // i1 is the half-open range of columns the tile fills.
        const int i0 = EdgeGrid::index(grid.xs, r.x), i1 = EdgeGrid::index(grid.xs, r.x + r.width);
        const int j0 = EdgeGrid::index(grid.ys, r.y), j1 = EdgeGrid::index(grid.ys, r.y + r.height);
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                int &cell = owner[static_cast<std::size_t>(j) * across + static_cast<std::size_t>(i)];
                if (cell < 0) {
                    cell = static_cast<int>(t);
                    continue;
                }
                const TileFile &other = tiles[static_cast<std::size_t>(cell)];
                const TileRecord &o = other.record;
                // An equal rectangle gets its own message, as it most likely means one tile given
                // twice.
                if (o.x == r.x && o.y == r.y && o.width == r.width && o.height == r.height)
                    return refused(quoted(other.path) + " and " + quoted(tiles[t].path) + " are the same tile (tile " +
                                   std::to_string(r.index) + " of " + std::to_string(r.count) + ")");
                // The common rectangle is the larger start to the smaller end. Tiles at x 0 to 60
                // and 50 to 100 share x 50 to 60, so 10 columns. It is never empty here, because
                // both tiles hold this cell.
                const int x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
                const int x1 = std::min(o.x + o.width, r.x + r.width), y1 = std::min(o.y + o.height, r.y + r.height);
                return refused(quoted(other.path) + " and " + quoted(tiles[t].path) + " overlap: both cover " +
                               place_text(x0, y0, x1 - x0, y1 - y0));
            }
    }
    // Goes row by row from the top and reports the first empty cell only; the whole gap may be
    // larger than the place named.
    for (std::size_t j = 0; j < down; ++j)
        for (std::size_t i = 0; i < across; ++i)
            if (owner[j * across + i] < 0) {
                const int x = grid.xs[i], y = grid.ys[j];
                return refused("the tiles do not cover the whole " +
                               size_text(first.record.image_width, first.record.image_height) +
                               " image: " + place_text(x, y, grid.xs[i + 1] - x, grid.ys[j + 1] - y) + " are in none" +
                               missing_tiles(tiles));
            }
    return {};
}

// Needs a non-empty set. Only one tile's pixels are held beside the whole image at a time.
MergeResult assemble_tiles(const std::vector<TileFile> &tiles, RgbImage &whole)
{
    const TileRecord &first = tiles.front().record;
    whole = RgbImage{};
    whole.width = first.image_width;
    whole.height = first.image_height;
    // Two sides of up to 65535 give a product beyond int, hence the wider type, and the test
    // precedes the allocation.
    if (static_cast<long long>(whole.width) * whole.height > MaxPngPixels)
        return refused("the image " + size_text(whole.width, whole.height) + " is too large to merge");
    whole.rgb.assign(static_cast<std::size_t>(whole.width) * static_cast<std::size_t>(whole.height) * 3, 0);
    for (const TileFile &tile : tiles) {
        RgbImage image;
        std::vector<PngText> texts;
        const std::string why = read_png(tile.path, true, image, texts);
        if (!why.empty())
            return {2, "cannot read " + quoted(tile.path) + ": " + why};
        const TileRecord &r = tile.record;
        // The file is opened a second time and may have been replaced since; the copy below would
        // run past a buffer if the size differed.
        if (image.width != r.width || image.height != r.height)
            return refused(quoted(tile.path) + " changed while it was merged");
        const std::size_t row = static_cast<std::size_t>(r.width) * 3;
        // Three bytes per pixel, rows without padding. For a tile at (50, 20) in an image 100
        // wide, the first row goes to byte (20 * 100 + 50) * 3 = 6150.
        for (int y = 0; y < r.height; ++y)
            std::memcpy(&whole.rgb[(static_cast<std::size_t>(r.y + y) * whole.width + r.x) * 3],
                        &image.rgb[static_cast<std::size_t>(y) * row], row);
    }
    return {};
}

} // namespace cli
