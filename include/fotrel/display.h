// Choosing the display a render goes to, and the off-screen image of the render window.
#pragma once

#include "fotrel/export.h"
#include "fotrel/params.h"
#include "fotrel/platform.h"

/// Chooses the display: `type` is one of "framebuffer", "file", "kelvane", "superframe",
/// "window", "fwindow", "mem"; `mode` gives the channels written per pixel, in order ("rgb",
/// "rgba", "rgbz", ...). For a file display `name` is the file name (an image "*.rgb" also gets
/// a progress log "*.ipr"); for "mem" it is the address of the caller's buffer, kept as given.
/// After RiBegin("pri") the type is always "mem" and the pixel step and samples become 1.
/// A type that is not known leaves the previous display in place.
///
/// Parameters read by every display: "origin" and "step" (each two shorts: x, y) and "access"
/// (a string; starting with 'a' appends to what an earlier render left). "framebuffer" and
/// "kelvane" read "IO" (a short: the board number n, base port n * 0x1000 + 0xD0). "mem" reads "size" (an int: the
/// buffer's capacity in bytes); without it the buffer must hold 3 * 640 * 480 bytes. The memory display never writes
/// past the capacity and writes nothing into a null buffer.
FOTREL_API void RiDisplay(const char *name, const char *type, const char *mode, ...);
FOTREL_API void RiDisplayV(const char *name, const char *type, const char *mode, const RiParam *params);

/// The first call with a window makes the off-screen image the "window" and "fwindow" displays
/// draw into, black, and returns it. Its size comes from the environment variable RAYRESO
/// ("width height"); when RAYRESO is not set, the window's screen size; when it is set but does
/// not start with two integers, the window's client size. Null when the size is not 1..16384 on
/// both sides or memory is short. Later calls with a window repaint the whole image through it
/// and return the image. A null window releases the image and every block of the renderer, and
/// returns null. The window given last must stay alive until then (or until a call with
/// another window).
FOTREL_API OffscreenImage *RiGetDC(WindowAdapter *window);

/// The off-screen image, or null while there is none.
FOTREL_API OffscreenImage *RiGetMem();
