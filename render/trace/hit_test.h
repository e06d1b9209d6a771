// Hit shaders: a leaf whose attributes carry a hit shader keeps only the boundary points the
// shader accepts.
#pragma once

#include "render/trace/trace_context.h"

namespace fotrel {

/// Runs the hit shader on the interval's entry and exit points. A rejected entry is marked as
/// not hit (-1, behind the ray); false when the exit is rejected as well.
bool passes_hit_test(HitInterval &interval);

} // namespace fotrel
