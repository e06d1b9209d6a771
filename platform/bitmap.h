// The off-screen image behind the render window: making one without throwing.
#pragma once

#include "fotrel/platform.h"

#include <memory>

namespace platform {

/// The largest width or height of an off-screen image.
inline constexpr int MaxImageSide = 16384;

/// A black image of the given size, or null when the size is not 1..MaxImageSide on both sides
/// or memory is short.
std::unique_ptr<OffscreenImage> make_offscreen_image(int width, int height);

} // namespace platform
