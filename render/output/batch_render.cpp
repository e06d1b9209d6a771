// Batch rendering: whole traced lines on a pool of worker threads, handed to the display in
// order on the calling thread.
#include "fotrel/render.h"

#include "fotrel/shading.h"
#include "platform/abort_point.h"
#include "render/core/errors.h"
#include "render/core/render_context.h"
#include "render/display/display_driver.h"
#include "render/output/pixel_output.h"
#include "render/output/render_loop.h"
#include "render/output/sampling.h"
#include "render/shading/random.h"
#include "render/trace/trace_context.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fotrel {
namespace {

using Clock = std::chrono::steady_clock;

// What a traced position draws from its stream is a position of the whole image: a pixel, or
// in anti mode the corner at its top left.
enum class Draw : std::uint32_t { Pixel = 1, Corner = 2 };

// The own stream of a position, from its place in the whole image's traced grid: a pixel's
// samples then do not depend on the thread, the line order or the part of the image traced.
// The place is mixed (a 32-bit finaliser) so that neighbouring positions start far apart in
// the generator's sequence.
Random position_stream(const ScreenSetup &screen, long column, long line, Draw draw)
{
    std::uint32_t h = static_cast<std::uint32_t>(screen.column0 + column) * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(screen.line0 + line) * 0x85EBCA77u;
    h ^= static_cast<std::uint32_t>(draw) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return Random{h};
}

// Starts a position afresh: its own stream, and the depth-of-field offsets from their start.
void start_position(const ScreenSetup &screen, long column, long line, Draw draw)
{
    random_generator() = position_stream(screen, column, line, draw);
    pixel_state().focus = SampleOffsets{};
}

// An anti-mode corner: a row of corners lies between two lines, so the bottom corners of one
// line are traced again, alike, as the top corners of the next.
color trace_grid_corner(const ScreenSetup &screen, long column, long row)
{
    start_position(screen, column, row, Draw::Corner);
    return trace_corner(screen.column_x(column), screen.line_y(row));
}

// One traced line: in anti mode from its own top and bottom corners.
void trace_line(const RenderContext &context, int line, LineBuffer &buffer, std::vector<color> &corners)
{
    const ScreenSetup &screen = context.screen;
    const RenderProgress &progress = context.progress;
    const Random saved = random_generator();
    PixelState &pixel = pixel_state();
    trace_context().group_attributes = nullptr;
    const float far = context.options.far_clip;
    const float y = screen.line_y(line);
    if (progress.mode == MODE_ANTI) {
        corners.resize(static_cast<std::size_t>(progress.traced_columns) + 1);
        for (int k = 0; k <= progress.traced_columns; ++k) {
            pixel.nearest_distance = pixel.nearest_depth = far;
            corners[k] = trace_grid_corner(screen, k, line);
        }
        color bottom_left;
        for (int c = 0; c < progress.traced_columns; ++c) {
            const float x = screen.column_x(c);
            pixel.nearest_distance = pixel.nearest_depth = far;
            if (c == 0)
                bottom_left = trace_grid_corner(screen, c, line + 1);
            const color bottom_right = trace_grid_corner(screen, c + 1, line + 1);
            start_position(screen, c, line, Draw::Pixel);
            SampleSum sum;
            sum.ci = 0.25f * (corners[c] + corners[c + 1] + bottom_left + bottom_right);
            sum.oi = shading::Oi;
            sum.weight = 1;
            sum.count = 1;
            SampleOffsets jitter;
            sample_pixel(x, y, sum, jitter);
            resolve(sum);
            output_pixel(buffer);
            bottom_left = bottom_right;
        }
    } else {
        for (int c = 0; c < progress.traced_columns; ++c) {
            start_position(screen, c, line, Draw::Pixel);
            sample_position(screen.column_x(c), y);
            output_pixel(buffer);
        }
    }
    random_generator() = saved;
}

struct Batch {
    Batch(RenderContext &render, Clock::time_point end, bool has_end, int first)
        : context(render), deadline(end), timed(has_end), next_line(first)
    {
    }
    RenderContext &context;
    Clock::time_point deadline;
    bool timed;
    std::atomic<int> next_line;
    std::atomic<bool> aborted{false};
    std::mutex done_lock;
};

void work(Batch &batch, std::vector<std::string> &messages)
{
    RenderContext &context = batch.context;
    RenderProgress &progress = context.progress;
    DeferredReports defer(messages);
    std::vector<std::uint16_t> words(static_cast<std::size_t>(progress.buffer.capacity));
    std::vector<color> corners;
    bool first = true;
    try {
        platform::AbortPoint abort_point;
        while (!batch.aborted.load()) {
            // Every worker takes at least one line, so each call makes progress.
            if (!first && batch.timed && Clock::now() >= batch.deadline)
                break;
            first = false;
            const int line = batch.next_line.fetch_add(1);
            if (line >= progress.traced_lines)
                break;
            LineBuffer buffer{words.data(), static_cast<int>(words.size()), 0};
            trace_line(context, line, buffer, corners);
            std::lock_guard guard(batch.done_lock);
            progress.batch_lines[line].assign(words.begin(), words.begin() + buffer.index);
        }
    } catch (const platform::RenderStepAbort &) {
        batch.aborted = true;
    }
}

// Painter strokes, and a line begun by single steps, go on on the calling thread.
short single_steps(RenderContext &context, Clock::time_point deadline, bool timed)
{
    short result;
    do
        result = RiRayExec(1);
    while (result == 0 && context.progress.running == 1 && (!timed || Clock::now() < deadline));
    return result;
}

} // namespace
} // namespace fotrel

short RiRayExecBatch(int step, int threads, double seconds)
{
    using namespace fotrel;
    RenderContext &context = render_context();
    RenderProgress &progress = context.progress;
    if (step == 0)
        return RiRayExec(0);
    if (step == 2) {
        if (!reopen_for_resume(context))
            return 0;
        if (progress.running != 1)
            return 1; // the display could not be reopened: the render has ended
    }
    if (progress.running != 1)
        return 0;
    const bool timed = seconds > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(std::max(seconds, 0.0)));
    if (progress.mode == MODE_PAINTER || progress.column != 0)
        return single_steps(context, deadline, timed);
    try {
        platform::AbortPoint abort_point;
        ri_deliver_pending_signal();
    } catch (const platform::RenderStepAbort &) {
        progress.running = 0;
        return 1;
    }
    progress.corner_row = false; // each line traces its own corners

    // Lines traced before a stop stay valid; those the display has are dropped.
    progress.batch_lines.erase(progress.batch_lines.begin(), progress.batch_lines.lower_bound(progress.line));
    Batch batch(context, deadline, timed, std::max(progress.batch_next, progress.line));
    const int workers = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::vector<std::string>> messages(static_cast<std::size_t>(workers));
    context.workers.run(workers, [&batch, &messages](int k) { work(batch, messages[static_cast<std::size_t>(k)]); });
    progress.batch_next = std::min(batch.next_line.load(), progress.traced_lines);
    // Workers that meet the same fault report it alike: each text is shown once per call.
    std::vector<std::string> distinct;
    for (const std::vector<std::string> &reported : messages)
        for (const std::string &text : reported)
            if (std::find(distinct.begin(), distinct.end(), text) == distinct.end())
                distinct.push_back(text);
    show_reports(distinct);
    if (batch.aborted) {
        progress.running = 0;
        return 1;
    }
    for (auto done = progress.batch_lines.find(progress.line); done != progress.batch_lines.end();
         done = progress.batch_lines.find(progress.line)) {
        write_line(context, done->second.data(), static_cast<int>(done->second.size()));
        progress.batch_lines.erase(done);
        if (ended_by_display_failure(context))
            return 1;
    }
    return progress.line >= progress.traced_lines ? finish_render(context) : 0;
}
