// The display settings of the render context: what RiBegin leaves, flushing before a message
// box, and the name the render opens the display with.
#pragma once

namespace fotrel {

/// The display RiBegin leaves: "ri.pic" of type "file" in mode "rgb", origin (0, 0), step
/// (1, 1), with the file display made from an empty parameter list.
void reset_display();

/// The current display's finish operation (nothing without a display).
void finish_display();

/// What to hand the display's open operation: the caller's buffer for a memory display, else
/// the display name as text.
const void *display_open_name();

} // namespace fotrel
