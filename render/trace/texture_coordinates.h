// Surface parameters (u, v) to texture coordinates (s, t).
#pragma once

#include "fotrel/graphics_state.h"

namespace fotrel {

/// Sets s_raw, t_raw, s and t from u and v through the record's corner coordinates and wrap
/// modes; false when a "black" wrap mode rejects the point.
bool texture_coordinates(const GraphicsState &attributes);

} // namespace fotrel
