// Rendering one tile of a scene: the renderer is told which part of the image to trace when
// the scene's render is prepared, and the finished tile is cut from what the display received,
// with a record of its place in the whole image.
#pragma once

#include "png_output.h"
#include "tile_grid.h"
#include "tile_record.h"

#include "fotrel/render.h"
#include "script/binding.h"

#include <string>

namespace cli {

/// The file a tile's "file" display writes: ".tileIofN" put before the extension of the
/// scene's own display name ("frame.rgb" gives "frame.tile3of16.rgb").
std::string tile_file_name(const std::string &display_name, const TileChoice &tile);

class TileRender {
public:
    /// Installs the choice of the part to trace for every render prepared while it lives.
    explicit TileRender(const TileChoice &tile);
    ~TileRender();
    TileRender(const TileRender &) = delete;
    TileRender &operator=(const TileRender &) = delete;

    /// The file a "file" display of the last render prepared writes the tile to.
    const std::string &display_name() const { return display_name_; }
    /// Why the last render prepared could not be cut into the tiles asked for; empty when it could.
    const std::string &refusal() const { return refusal_; }

    /// Cuts the tile out of `whole`, the scene's image as the render window holds it.
    bool cut_from_window(const RgbImage &whole, RgbImage &image, TileRecord &record, std::string &why) const;
    /// Reads the tile from the raw image file its "file" display wrote.
    bool read_from_file(const script::DisplayRecord &display, RgbImage &image, TileRecord &record,
                        std::string &why) const;

private:
    static bool choose(const RtTracedImage &whole, RtTraceRegion &part, void *self);
    /// The record of this tile: `image` at (x, y) of a whole image of the given size.
    void fill_record(TileRecord &record, int x, int y, const RgbImage &image, int image_width, int image_height) const;

    TileChoice tile_;
    RtTracedImage whole_{};
    TileCells cells_;
    std::string display_name_; ///< the tile's own file; the renderer holds it by pointer
    std::string refusal_;
};

} // namespace cli
