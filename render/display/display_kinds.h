// The factories of the display drivers, one per driver file; display_table.cpp lists them.
#pragma once

#include "render/display/display_driver.h"

namespace fotrel {

std::unique_ptr<DisplayDriver> make_frame_buffer_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_file_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_superframe_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_window_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_file_window_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_mem_display(DisplaySetup &setup, ParamList &params);

} // namespace fotrel
