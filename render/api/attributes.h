// The attribute stack as the rest of the library sees it.
#pragma once

#include "fotrel/graphics_state.h"

namespace fotrel {

/// The current attribute record.
GraphicsState &current_attributes();

/// Clears the default record, makes it current and fills in the defaults of a new render.
void reset_attributes();

} // namespace fotrel
