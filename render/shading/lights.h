// Light sources as the tracer sees them.
#pragma once

namespace fotrel {

/// Runs the shader of every volume light that is on, in list order.
void run_volume_lights();

} // namespace fotrel
