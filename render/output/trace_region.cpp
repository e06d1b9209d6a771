// The part of the image a render traces. The screen keeps the whole image's window and steps;
// only the first traced column and line, the pixel counts and the place of the image in the
// display change, so that each traced position of a part is the same position of the whole.
#include "render/output/trace_region.h"

#include <algorithm>

namespace fotrel {

bool apply_trace_region(RenderContext &context)
{
    // The whole image unless the host chooses a part: nothing of an earlier part stays.
    ScreenSetup &screen = context.screen;
    screen.column0 = screen.line0 = 0;
    screen.x_offset = screen.y_offset = 0;
    if (!context.trace_region)
        return true;
    const RtTracedImage whole{screen.columns,
                              screen.lines,
                              screen.step_x,
                              screen.step_y,
                              (screen.columns + screen.step_x - 1) / screen.step_x,
                              (screen.lines + screen.step_y - 1) / screen.step_y};
    RtTraceRegion part{0, whole.traced_columns, 0, whole.traced_lines, nullptr};
    if (!context.trace_region(whole, part, context.trace_region_user))
        return false;
    // Within the image, and at least one position each way.
    part.column0 = std::clamp(part.column0, 0, whole.traced_columns - 1);
    part.line0 = std::clamp(part.line0, 0, whole.traced_lines - 1);
    part.column1 = std::clamp(part.column1, part.column0 + 1, whole.traced_columns);
    part.line1 = std::clamp(part.line1, part.line0 + 1, whole.traced_lines);

    screen.column0 = part.column0;
    screen.line0 = part.line0;
    screen.x_offset = static_cast<long>(part.column0) * screen.step_x;
    screen.y_offset = static_cast<long>(part.line0) * screen.step_y;
    screen.columns = static_cast<int>(std::min<long>(static_cast<long>(part.column1) * screen.step_x, whole.columns) -
                                      screen.x_offset);
    screen.lines =
        static_cast<int>(std::min<long>(static_cast<long>(part.line1) * screen.step_y, whole.lines) - screen.y_offset);
    context.progress.display_name = part.display_name;
    return true;
}

} // namespace fotrel

RtTraceRegionFunc RiTraceRegionHook(RtTraceRegionFunc choose, void *user)
{
    fotrel::RenderContext &context = fotrel::render_context();
    const RtTraceRegionFunc before = context.trace_region;
    context.trace_region = choose;
    context.trace_region_user = user;
    return before;
}
