// RiGetDC and RiGetMem: the off-screen image behind the render window.
#include "render/display/window_surface.h"

#include "fotrel/display.h"
#include "platform/bitmap.h"
#include "render/core/allocator.h"
#include "render/scene/release.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace fotrel {

namespace {

// One integer as "%d" reads it: blanks, an optional sign, digits.
bool read_int(const char *&text, int &value)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
    // the test below.
    errno = 0;
    const long read = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    // Moving past the number lets the next call read the second one: "800 600" leaves " 600",
    // whose blank strtol skips.
    text = end;
    // Out of range of int: kept as a size no image can have.
    value = errno == ERANGE || read > INT_MAX || read < INT_MIN ? -1 : static_cast<int>(read);
    return true;
}

} // namespace

WindowSurface &window_surface()
{
    static WindowSurface surface;
    return surface;
}

std::optional<PixelSize> offscreen_size(const char *rayreso, const WindowAdapter &window)
{
    PixelSize size;
    const char *text = rayreso;
    if (!rayreso)
        size = window.screen_size();
    else if (!read_int(text, size.width) || !read_int(text, size.height))
        size = window.client_size();
    // The limits apply to all three sources. A number too large for an int arrives as -1 and fails
    // here, so it yields no size rather than the client size.
    if (size.width < 1 || size.height < 1 || size.width > platform::MaxImageSide ||
        size.height > platform::MaxImageSide)
        return std::nullopt;
    return size;
}

void repaint_surface(PixelRect rect)
{
    WindowSurface &surface = window_surface();
    if (!surface.window || !surface.image)
        return;
    // The rectangle is cut to the image: x -5 with width 20 becomes columns 0 to 14. One wholly
    // outside ends up empty and is not passed on.
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, surface.image->width());
    const int y1 = std::min(rect.y + rect.height, surface.image->height());
    if (x1 > x0 && y1 > y0)
        surface.window->repaint(*surface.image, {x0, y0, x1 - x0, y1 - y0});
}

} // namespace fotrel

OffscreenImage *RiGetDC(WindowAdapter *window)
{
    fotrel::WindowSurface &surface = fotrel::window_surface();
    if (!window) {
        surface.image.reset();
        surface.window = nullptr;
        fotrel::release_render_context();
        return nullptr;
    }
    // A new window takes over an existing image at its old size; RAYRESO is looked up only when an
    // image has to be made.
    surface.window = window;
    if (surface.image) {
        fotrel::repaint_surface({0, 0, surface.image->width(), surface.image->height()});
        return surface.image.get();
    }
    const std::optional<PixelSize> size = fotrel::offscreen_size(std::getenv("RAYRESO"), *window);
    if (size)
        surface.image = platform::make_offscreen_image(size->width, size->height);
    // Without an image the window is forgotten too, so the surface is left empty and a later call
    // tries again.
    if (!surface.image)
        surface.window = nullptr;
    return surface.image.get();
}

// The surface keeps ownership: the pointer is good until RiGetDC(null) frees the image, and it is
// null while there is none.
OffscreenImage *RiGetMem() { return fotrel::window_surface().image.get(); }
