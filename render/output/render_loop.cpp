// RiWorldEnd prepares a render and opens the display; RiRayExec then traces one image
// position per call (a pixel block, or a corner in "anti" mode) and hands finished lines to the
// display. An error reported through RiErrorAbort during a step ends that step.
#include "fotrel/render.h"

#include "fotrel/frame.h"
#include "fotrel/shading.h"
#include "platform/abort_point.h"
#include "render/core/allocator.h"
#include "render/core/errors.h"
#include "render/core/render_context.h"
#include "render/display/display_state.h"
#include "render/output/paint_pass.h"
#include "render/output/pixel_output.h"
#include "render/output/primary_ray.h"
#include "render/output/render_loop.h"
#include "render/output/sampling.h"
#include "render/output/screen_setup.h"
#include "render/output/trace_region.h"
#include "render/output/wire_display.h"
#include "render/trace/group_accel.h"
#include "render/trace/ray_counts.h"
#include "render/trace/trace_context.h"

#include <algorithm>
#include <cmath>

namespace fotrel {
namespace {

// The three names take precedence over a painter shader. "wire" falls through to painter or normal
// here; prepare flags it separately and RiWorldEnd tests that flag before the mode.
RenderMode choose_mode(const RenderContext &context)
{
    const std::string &name = context.mode_name;
    if (name == "clear")
        return MODE_CLEAR;
    if (name == "anti")
        return MODE_ANTI;
    if (name == "pri")
        return MODE_PREVIEW;
    return context.shaders.painter ? MODE_PAINTER : MODE_NORMAL;
}

// Serves both the first open and a resume, so a resumed render gets the same name, size and place.
// The left edge adds display origin, crop and part offset: origin 10, xres 640, crop_xmin 0.25 and
// no part offset give 10 + 160 = 170.
DisplayOpenInfo open_info(const RenderContext &context, bool resuming)
{
    const DisplayState &display = context.display;
    const Options &o = context.options;
    // A part of the image traced by itself writes a file of its own.
    const bool own_file = context.progress.display_name && !display.driver->takes_buffer();
    return {own_file ? context.progress.display_name : display_open_name(),
            resuming,
            context.screen.columns,
            context.screen.lines,
            display.origin_x + std::lround(o.format_xres * o.crop_xmin) + context.screen.x_offset,
            display.origin_y + std::lround(o.format_yres * o.crop_ymin) + context.screen.y_offset};
}

// Preparation shared by every mode; false when there is nothing to render.
bool prepare(RenderContext &context)
{
    Options &o = context.options;
    RenderProgress &progress = context.progress;
    ScreenSetup &screen = context.screen;
    // The reset below clears the whole progress, but the painter factor is set by RiPainterLoop,
    // possibly before this call, so it is carried across.
    const float painter_loop = progress.painter_loop;
    progress = RenderProgress{};
    progress.painter_loop = painter_loop;
    progress.mode = choose_mode(context);
    progress.wire = context.mode_name == "wire";
    progress.layout = PixelLayout(context.display.setup.mode);
    // Any name but these two is the cylindrical projection.
    progress.projection = o.projection == "perspective"    ? CameraProjection::PERSPECTIVE
                          : o.projection == "orthographic" ? CameraProjection::ORTHOGRAPHIC
                                                           : CameraProjection::CYLINDRICAL;

    progress.samples_min = o.samples_min;
    progress.samples_max = o.samples_max;
    // After a single sample the mean equals that sample, so the variance test would compare it
    // with itself and stop. Two samples are therefore the least, unless samples_max is lower
    // still.
    if (o.variance_given && progress.samples_min <= 1)
        progress.samples_min = std::min(2.0f, progress.samples_max);
    context.inside_world = false;
    // The driver is tested first because the code below dereferences it. A wire frame skips the
    // trace region.
    if (!context.display.driver || !setup_screen() || (!progress.wire && !apply_trace_region(context)))
        return false;
    build_acceleration();
    progress.half_dx = 0.5f * screen.dx;
    progress.half_dy = 0.5f * screen.dy;
    // Sample offsets lie within ±0.5, so these are full widths: a filter 2 wide reaches one traced
    // step to either side of the pixel centre. screen.dx already includes the pixel step.
    progress.jitter_x = screen.dx * (o.filter_given ? o.filter_record.xwidth : 1);
    progress.jitter_y = screen.dy * (o.filter_given ? o.filter_record.ywidth : 1);
    if (o.lens_given) {
        const LensRecord &lens = o.lens;
        // The factor 2 turns offsets of ±0.5 into ±1 times the reduced radius. A radius of 0.5 at
        // focal distance 5 gives 2 * (0.5 - 0.1) = 0.8 jitter widths.
        progress.lens_scale_x = 2 * (lens.radius_x - lens.radius_x / lens.focal_distance) * progress.jitter_x;
        progress.lens_scale_y = 2 * (lens.radius_y - lens.radius_y / lens.focal_distance) * progress.jitter_y;
    }
    // Rounded up so that a partial block at the edge is still traced: 10 columns with step 4 give
    // 3 traced columns. line_limit later trims the surplus words.
    progress.traced_columns = (screen.columns + screen.step_x - 1) / screen.step_x;
    progress.traced_lines = (screen.lines + screen.step_y - 1) / screen.step_y;
    progress.x = screen.column_x(0);
    progress.y = screen.line_y(0);

    DisplayState &display = context.display;
    const long display_width = display.setup.xres;
    const DisplayOpenInfo opened = open_info(context, false);
    // Counted in display pixels, row by row: on a display 640 wide, offset (10, 5) starts at 5 *
    // 640 + 10 = 3210.
    progress.output_offset = opened.y_offset * display_width + opened.x_offset;
    display.driver->open(opened);
    if (display.driver->failed())
        return false; // reported: nothing would reach the display
    const long present = display.driver->seek(progress.output_offset, 0);

    // An interrupted file render goes on after the complete lines already there.
    const long line_values = static_cast<long>(words_per_pixel(display.setup.mode)) * screen.columns;
    // line_values is 0 when the mode yields no words, and the test keeps the division below from
    // dividing by zero.
    if (display.setup.append && present > 0 && line_values > 0) {
        const long complete = present / line_values;
        const int skipped = static_cast<int>(std::min<long>(complete / screen.step_y, progress.traced_lines));
        progress.output_offset += complete * display_width;
        progress.line = skipped;
        progress.y = screen.line_y(skipped);
    }

    // Pixels per screen unit for the wire frame.
    progress.wire_scale_x = static_cast<float>(screen.columns) / (screen.right - screen.left);
    progress.wire_scale_y = static_cast<float>(screen.lines) / (screen.bottom - screen.top);
    // Chosen so that screen.left lands on x_offset. For a window from -1 to 1 over 200 columns the
    // scale is 100 and the origin x_offset + 100, which is where screen x 0 falls.
    progress.wire_origin_x = static_cast<float>(opened.x_offset) - screen.left * progress.wire_scale_x;
    progress.wire_origin_y = static_cast<float>(opened.y_offset) - screen.top * progress.wire_scale_y;
    return true;
}

// The line buffer holds one image line: every letter of the mode (three words for 'n') for
// each pixel of every traced column.
bool allocate_buffers(RenderContext &context)
{
    RenderProgress &progress = context.progress;
    const ScreenSetup &screen = context.screen;
    const int pixel_words = words_per_pixel(context.display.setup.mode);
    // Counting at least one word per pixel keeps the allocation from being empty when the mode
    // yields none.
    const long words = static_cast<long>(progress.traced_columns) * screen.step_x * std::max(pixel_words, 1);
    progress.buffer.words = static_cast<std::uint16_t *>(ri_alloc(static_cast<std::uint32_t>(words * 2)));
    if (!progress.buffer.words)
        return false;
    progress.buffer.capacity = static_cast<int>(words);
    // The buffer covers whole blocks, the display only real columns: 10 columns with step 4 and 3
    // words a pixel fill 36 words, of which 30 are written.
    progress.line_limit = std::min<int>(progress.buffer.capacity, screen.columns * pixel_words);
    if (progress.mode == MODE_ANTI) {
        // A row of n pixels has n + 1 corners, since neighbours share one.
        progress.corners =
            static_cast<color *>(ri_alloc(static_cast<std::uint32_t>((progress.traced_columns + 1) * sizeof(color))));
        if (!progress.corners)
            return false;
        progress.corner_row = true;
    }
    return true;
}

} // namespace

// Seeks before each write because an image line may be narrower than the display's. It also moves
// progress to the start of the next line, so lines must be handed over in image order.
void write_line(RenderContext &context, const std::uint16_t *words, int count)
{
    RenderProgress &progress = context.progress;
    const ScreenSetup &screen = context.screen;
    DisplayState &display = context.display;
    for (int repeat = 0; repeat < screen.step_y; ++repeat) {
        display.driver->seek(progress.output_offset, 0);
        display.driver->write(words, std::min(count, progress.line_limit));
        progress.output_offset += display.setup.xres;
    }
    progress.x = screen.column_x(0);
    progress.column = 0;
    ++progress.line;
    progress.y = screen.line_y(progress.line);
}

namespace {

// Next column; at the end of a traced line the line goes out step y times. True when the
// image is complete.
bool advance(RenderContext &context)
{
    // x is recomputed from the column instead of being added up, so rounding errors do not build
    // up along a line.
    RenderProgress &progress = context.progress;
    const ScreenSetup &screen = context.screen;
    ++progress.column;
    progress.x = screen.column_x(progress.column);
    if (progress.column < progress.traced_columns)
        return false;
    write_line(context, progress.buffer.words, progress.buffer.index);
    // write_line takes its words from any caller and leaves this index alone; without the reset
    // the next line would be written along with the old one.
    progress.buffer.index = 0;
    return progress.line >= progress.traced_lines;
}

// One step of the normal, preview and clear modes: one traced pixel.
bool step_pixel(RenderContext &context)
{
    RenderProgress &progress = context.progress;
    // The returned colour is dropped: the result also stays in the shading globals and the
    // thread's pixel state, and output_pixel is handed nothing but the buffer.
    sample_position(progress.x, progress.y);
    output_pixel(progress.buffer);
    return advance(context);
}

// One step of the anti-aliasing mode: a corner of the top row, or one pixel from its four
// corners and further samples.
bool step_anti(RenderContext &context)
{
    RenderProgress &progress = context.progress;
    const ScreenSetup &screen = context.screen;
    PixelState &pixel = pixel_state();
    // The first traced_columns + 1 calls each trace one corner and output nothing. With 4 columns,
    // calls 1 to 5 fill corners 0 to 4 and call 6 yields the first pixel.
    if (progress.corner_row) {
        pixel.nearest_distance = pixel.nearest_depth = context.options.far_clip;
        progress.corners[progress.column] = trace_corner(progress.x, progress.y);
        if (++progress.column > progress.traced_columns) {
            progress.corner_row = false;
            progress.column = 0;
            progress.x = screen.column_x(0);
        } else {
            progress.x = screen.column_x(progress.column);
        }
        return false;
    }
    // trace_corner does not start the distances afresh, so this must come before the bottom
    // corners for their hits to count towards this pixel.
    pixel.nearest_distance = pixel.nearest_depth = context.options.far_clip;
    // Later columns inherit this corner from the pixel to their left, so each pixel costs one new
    // corner ray and each line one more.
    if (progress.column == 0)
        progress.last_corner = trace_corner(progress.x, progress.y + screen.dy);
    const color bottom_right = trace_corner(progress.x + screen.dx, progress.y + screen.dy);
    SampleSum sum;
    // The mean of the corners enters as one sample of weight 1, so with samples_max at 1
    // sample_pixel adds no further rays.
    sum.ci = 0.25f * (progress.corners[progress.column] + progress.corners[progress.column + 1] + progress.last_corner +
                      bottom_right);
    sum.oi = shading::Oi;
    sum.weight = 1;
    sum.count = 1;
    SampleOffsets jitter;
    sample_pixel(progress.x, progress.y, sum, jitter);
    // The bottom corners become the top corners of the next line.
    progress.corners[progress.column] = progress.last_corner;
    progress.last_corner = bottom_right;
    // corners[column + 1] is still the next pixel's top right corner, so it may be overwritten
    // only at the last column, where no pixel follows.
    if (progress.column + 1 == progress.traced_columns)
        progress.corners[progress.column + 1] = bottom_right;
    resolve(sum);
    output_pixel(progress.buffer);
    return advance(context);
}

short step(RenderContext &context)
{
    RenderProgress &progress = context.progress;
    const bool done = progress.mode == MODE_PAINTER ? paint_stroke()
                      : progress.mode == MODE_ANTI  ? step_anti(context)
                                                    : step_pixel(context);
    // Tested before finish_render, because a display that failed has already finished itself.
    if (ended_by_display_failure(context))
        return 1;
    return done ? finish_render(context) : 0;
}

} // namespace

short finish_render(RenderContext &context)
{
    context.progress.running = 0;
    context.display.driver->finish();
    return 1;
}

bool ended_by_display_failure(RenderContext &context)
{
    if (!context.display.driver->failed())
        return false;
    context.progress.running = 0;
    context.progress.stopped = false;
    return true;
}

// Column, line, buffer and offset are left as the stop found them, so tracing goes on at the very
// next position.
bool reopen_for_resume(RenderContext &context)
{
    RenderProgress &progress = context.progress;
    if (!progress.stopped)
        return false;
    // While the display opens, running is neither 0 nor 1, so a RiRayExec call made meanwhile does
    // not trace.
    progress.running = 2;
    context.display.driver->open(open_info(context, true));
    progress.running = 1;
    progress.stopped = false;
    // Must follow the assignments above, since on failure it sets running back to 0. The result is
    // still true, so the caller has to look at running.
    ended_by_display_failure(context);
    return true;
}

} // namespace fotrel

using fotrel::RenderContext;

// Leaves the render ready for RiRayExec with running at 1, or at 0 when nothing remains to be
// traced. prepare resets progress before it can fail, so after a failure RiRayExec simply returns
// 0.
void RiWorldEnd()
{
    RenderContext &context = fotrel::render_context();
    ++context.generation;
    fotrel::reset_ray_counts();
    if (!fotrel::prepare(context))
        return;
    fotrel::RenderProgress &progress = context.progress;
    // A wire frame is drawn completely within this call; running stays 0.
    if (progress.wire) {
        fotrel::draw_wire_frame();
        context.display.driver->finish();
        return;
    }
    if (progress.mode == fotrel::MODE_PAINTER ? !fotrel::prepare_paint_pass() : !fotrel::allocate_buffers(context))
        return;
    // An appended file that already holds all lines has nothing left to trace, so its display is
    // finished at once.
    progress.running = progress.line < progress.traced_lines ? 1 : 0;
    if (!progress.running)
        context.display.driver->finish();
}

RtRayCounts RiRayCounts()
{
    const fotrel::RayTotals totals = fotrel::ray_totals();
    return {totals.camera, totals.all};
}

// Step 0 stops, 2 resumes and then traces, and other values trace one position. 1 means the render
// has ended or was stopped; 0 means that it goes on or that there was nothing to do, which
// RiRayExecState tells apart.
short RiRayExec(int step)
{
    RenderContext &context = fotrel::render_context();
    fotrel::RenderProgress &progress = context.progress;
    if (step == 0) {
        if (progress.running != 1)
            return 0;
        progress.running = 0;
        progress.stopped = true;
        context.display.driver->finish();
        fotrel::ended_by_display_failure(context); // what the display lost cannot be resumed
        return 1;
    }
    if (step == 2) {
        if (!fotrel::reopen_for_resume(context))
            return 0;
        if (progress.running != 1)
            return 1; // the display could not be reopened: the render has ended
    }
    if (progress.running != 1)
        return 0;
    // Pending signals are delivered inside the try so that an abort they raise ends the render
    // just as one raised while tracing. stopped is false here, so an aborted render cannot be
    // resumed.
    try {
        platform::AbortPoint abort_point;
        fotrel::ri_deliver_pending_signal();
        return fotrel::step(context);
    } catch (const platform::RenderStepAbort &) {
        progress.running = 0;
        return 1;
    }
}

// 1 is running, 2 stopped and resumable, 0 idle or ended. During a reopen it still gives 2, as
// stopped is cleared only afterwards.
int RiRayExecState()
{
    const fotrel::RenderProgress &progress = fotrel::render_context().progress;
    if (progress.running == 1)
        return 1;
    return progress.stopped ? 2 : 0;
}

void RiPainterLoop(float factor) { fotrel::render_context().progress.painter_loop = factor; }
