// One tile of a scene.
#include "tile_render.h"

#include "scene_image.h"

#include <algorithm>

namespace cli {

// Has the renderer trace one tile's part of a scene and turns the result into an image and its
// record. The constructor hooks choose into the renderer; choose stores the image's shape, the
// tile's cells and its file name, or a refusal, in the object. cut_from_window and read_from_file
// work from that stored state, so a render must have been prepared without refusal before either
// is called. The first cuts the tile out of a whole image, the second reads a file that holds the
// tile alone.
std::string tile_file_name(const std::string &display_name, const TileChoice &tile)
{
    const std::string mark = ".tile" + std::to_string(tile.index) + "of" + std::to_string(tile.count);
    const std::size_t slash = display_name.find_last_of('/');
    const std::size_t dot = display_name.find_last_of('.');
    const std::size_t file = slash == std::string::npos ? 0 : slash + 1;
    // A dot in a directory name or at the start of the file name begins no extension, so the mark
    // goes at the end: "a.b/frame" becomes "a.b/frame.tile3of16".
    if (dot == std::string::npos || dot <= file)
        return display_name + mark;
    return display_name.substr(0, dot) + mark + display_name.substr(dot);
}

// The hook keeps a plain pointer to this object, which is why the class cannot be copied and the
// destructor must remove the hook.
TileRender::TileRender(const TileChoice &tile) : tile_(tile) { RiTraceRegionHook(&TileRender::choose, this); }

TileRender::~TileRender() { RiTraceRegionHook(nullptr, nullptr); }

// Called by the renderer through the hook; self is the pointer given to the constructor's call.
bool TileRender::choose(const RtTracedImage &whole, RtTraceRegion &part, void *self)
{
    auto &render = *static_cast<TileRender *>(self);
    render.whole_ = whole;
    // Cleared on each call, so a refusal of an earlier render does not stick to the next one.
    render.refusal_.clear();
    int across = 0, down = 0;
    if (!choose_tile_grid(render.tile_.count, whole.traced_columns, whole.traced_lines, whole.step_x, whole.step_y,
                          across, down)) {
        render.refusal_ = "the scene's " + std::to_string(whole.columns) + "×" + std::to_string(whole.lines) +
                          " image (" + std::to_string(whole.traced_columns) + "×" + std::to_string(whole.traced_lines) +
                          " traced positions at pixel step " + std::to_string(whole.step_x) + "×" +
                          std::to_string(whole.step_y) + ") cannot be cut into " + std::to_string(render.tile_.count) +
                          " tiles";
        return false;
    }
    render.cells_ = tile_cells(render.tile_.index, across, down, whole.traced_columns, whole.traced_lines);
    // Stored in the member before its c_str() is handed out: a local string would leave the
    // renderer with a dangling pointer. The next call replaces the name.
    render.display_name_ = tile_file_name(script::display_record().name, render.tile_);
    part = {render.cells_.column0, render.cells_.column1, render.cells_.line0, render.cells_.line1,
            render.display_name_.c_str()};
    return true;
}

// Leaves the record's scene and fingerprint as they are; the caller has to supply them.
void TileRender::fill_record(TileRecord &record, int x, int y, const RgbImage &image, int image_width,
                             int image_height) const
{
    record.index = tile_.index;
    record.count = tile_.count;
    record.x = x;
    record.y = y;
    record.width = image.width;
    record.height = image.height;
    record.image_width = image_width;
    record.image_height = image_height;
}

bool TileRender::cut_from_window(const RgbImage &whole, RgbImage &image, TileRecord &record, std::string &why) const
{
    // The tiles of the last row and column reach the edge of the image as the window holds it,
    // so that together they cover exactly what the whole render's image would be.
    const int traced_columns = whole_.traced_columns, traced_lines = whole_.traced_lines;
    // Cells count traced positions, so they are scaled to pixels: column 10 at step 4 starts at
    // pixel 40. The limit is for a window that holds less than the scene's image.
    const int x0 = std::min(cells_.column0 * whole_.step_x, whole.width);
    const int y0 = std::min(cells_.line0 * whole_.step_y, whole.height);
    const int x1 =
        cells_.column1 >= traced_columns ? whole.width : std::min(cells_.column1 * whole_.step_x, whole.width);
    const int y1 = cells_.line1 >= traced_lines ? whole.height : std::min(cells_.line1 * whole_.step_y, whole.height);
    // A tile wholly beyond the window has both edges limited to the same value, which leaves it no
    // pixels.
    if (x1 <= x0 || y1 <= y0) {
        why = "the tile lies outside the part of the scene's image the render window holds";
        return false;
    }
    image = RgbImage{};
    image.width = x1 - x0;
    image.height = y1 - y0;
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&whole.rgb[(static_cast<std::size_t>(y0 + y) * whole.width + x0) * 3], row,
                    &image.rgb[static_cast<std::size_t>(y) * row]);
    fill_record(record, x0, y0, image, whole.width, whole.height);
    return true;
}

bool TileRender::read_from_file(const script::DisplayRecord &display, RgbImage &image, TileRecord &record,
                                std::string &why) const
{
    // A copy of the display with only the name changed, so that scene_image opens the tile's file
    // instead of the scene's own.
    script::DisplayRecord own = display;
    own.name = display_name_;
    const int x0 = cells_.column0 * whole_.step_x, y0 = cells_.line0 * whole_.step_y;
    // The last tile may end inside a pixel block. With 101 columns, step 4 and cells 20 to 26, x0
    // is 80 and the end is 101 rather than 104, so 21 columns.
    const int columns = std::min(cells_.column1 * whole_.step_x, whole_.columns) - x0;
    if (!scene_image(own, image, why, columns))
        return false;
    // A file holds every traced line step y times, the last one too: the whole render's file
    // has as many lines.
    fill_record(record, x0, y0, image, whole_.columns, whole_.traced_lines * whole_.step_y);
    // The height comes from the file, so it is checked here; parse_tile_record would refuse a
    // record that reaches outside the image.
    if (x0 + image.width > record.image_width || y0 + image.height > record.image_height) {
        why = "the image file \"" + own.name + "\" holds more than the tile";
        return false;
    }
    return true;
}

} // namespace cli
