// Painter mode: instead of writing one colour per pixel, each step stamps the brush that the
// bound painter shader makes for one image position, picked in random order, 32 passes long.
#pragma once

#include "fotrel/types.h"

namespace fotrel {

/// The brush a painter shader leaves in its parameter block: width and height in cells, then
/// the cells in row order.
struct PainterBrush {
    short width, height;
    struct Cell {
        color colour;
        float alpha;
    } cells[1];
};

/// Prepares the paint pass after the common preparation; false when it cannot run.
bool prepare_paint_pass();

/// One stroke; true when the image is complete.
bool paint_stroke();

} // namespace fotrel
