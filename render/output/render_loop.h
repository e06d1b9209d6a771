// Parts of the step-by-step render shared with the batch renderer.
#pragma once

#include "render/core/render_context.h"

#include <cstdint>

namespace fotrel {

/// Hands a finished traced line to the display, step y times, and moves to the next line.
void write_line(RenderContext &context, const std::uint16_t *words, int count);

/// Reopens the display of a stopped render for a resume step; false when there is nothing to
/// resume. A display that cannot be reopened ends the render (running is 0 afterwards).
bool reopen_for_resume(RenderContext &context);

/// Ends the render: the display is finished. Returns 1.
short finish_render(RenderContext &context);

/// Whether the display lost output (it has reported that and finished itself). The render then
/// ends there for good: it is neither running nor stopped, so no resume step goes on with it.
bool ended_by_display_failure(RenderContext &context);

} // namespace fotrel
