// The factories of the display drivers, one per driver file; display_table.cpp lists them.
#pragma once

#include "render/display/display_driver.h"
#include "render/params/param_table.h"

namespace fotrel {

/// What RiDisplay and the drivers report for a display parameter given a value of the wrong
/// sort.
inline constexpr const char DisplayParamMessage[] = "RiDisplayのパラメータに誤りがある";

/// How a driver reads a parameter RiDisplay reads after it ("access", "step"): RiDisplay
/// reports a bad value of it, so the driver passes over a bad value and a null one.
inline constexpr ParamRules SharedParamRules{.null_passed_over = true, .wrong_sort_passed_over = true};

std::unique_ptr<DisplayDriver> make_frame_buffer_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_file_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_superframe_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_window_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_file_window_display(DisplaySetup &setup, ParamList &params);
std::unique_ptr<DisplayDriver> make_mem_display(DisplaySetup &setup, ParamList &params);

} // namespace fotrel
