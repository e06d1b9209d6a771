// The screen of a render, set up from the options when RiWorldEnd prepares it.
#pragma once

namespace fotrel {

/// Fills the render context's screen from the options and the display; false (after a
/// message) when the image would have no pixels.
bool setup_screen();

} // namespace fotrel
