// Parts of the step-by-step render shared with the batch renderer.
#pragma once

#include "render/core/render_context.h"

#include <cstdint>

namespace fotrel {

/// Hands a finished traced line to the display, step y times, and moves to the next line.
void write_line(RenderContext &context, const std::uint16_t *words, int count);

/// Reopens the display of a stopped render for a resume step; false when there is nothing to
/// resume.
bool reopen_for_resume(RenderContext &context);

/// Ends the render: the display is finished. Returns 1.
short finish_render(RenderContext &context);

} // namespace fotrel
