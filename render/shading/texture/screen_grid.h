// The screen grid over the texture coordinates: in each cell of 1/frequency along s and t, bars
// of `density` of the cell's width run along the cell's lower s and lower t edges, and the rest
// of the cell is open. The texture screen paints the bars; the hit screen cuts out the open part;
// the shadow screen lets light through the open part.
#pragma once

#include "render/params/param_table.h"

#include <cmath>

namespace fotrel {

/// The parameters of a screen, in the order of its parameter block.
struct ScreenGrid {
    float density;   ///< width of a bar, as a fraction of its cell
    float frequency; ///< cells per unit of s and t
};

inline constexpr ParamRow<ScreenGrid> ScreenGridRows[] = {
    param<&ScreenGrid::density>("density", 0.25f),
    param<&ScreenGrid::frequency>("frequency", 20),
};

/// The message of a screen's parameter list with a missing value.
inline constexpr const char *ScreenGridMessage = "スクリーンのパラメータに誤りがある";

/// Whether the wrapped texture coordinates (s, t) fall in the open part of a cell of a grid of
/// `frequency` cells per unit with bars `density` of a cell wide.
inline bool in_screen_opening(float density, float frequency, float s, float t)
{
    const float fs = std::fmod(frequency * s, 1.0f);
    const float ft = std::fmod(frequency * t, 1.0f);
    return fs >= density && ft >= density;
}
inline bool in_screen_opening(const ScreenGrid &grid, float s, float t)
{
    return in_screen_opening(grid.density, grid.frequency, s, t);
}

} // namespace fotrel
