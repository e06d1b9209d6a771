// The off-screen image of the render window and the window that shows it. It outlives the
// renders (RiBegin does not touch it): RiGetDC makes it and RiGetDC(null) releases it.
#pragma once

#include "fotrel/platform.h"

#include <memory>
#include <optional>

namespace fotrel {

struct WindowSurface {
    WindowAdapter *window = nullptr; // the window that last asked for the image
    std::unique_ptr<OffscreenImage> image;
};

WindowSurface &window_surface();

/// The size of the off-screen image for RAYRESO's value (null: not set): two integers; not set,
/// the screen size; set but not two integers, the client size. Nothing when the size is not
/// 1..16384 on both sides.
std::optional<PixelSize> offscreen_size(const char *rayreso, const WindowAdapter &window);

/// Shows `rect` of the image again in the window, clipped to the image; nothing without both.
void repaint_surface(PixelRect rect);

} // namespace fotrel
