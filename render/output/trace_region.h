// The part of the image a render traces, as the host chooses it (RiTraceRegionHook).
#pragma once

#include "render/core/render_context.h"

namespace fotrel {

/// Narrows the screen just set up to the part of the image the host's choice names (nothing
/// changes without a choice). False when the host chose no render.
bool apply_trace_region(RenderContext &context);

} // namespace fotrel
