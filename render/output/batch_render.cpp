// Batch rendering: traced lines on a pool of worker threads, handed to the display in order on
// the calling thread while the workers trace on; a line a call's time ends in is finished by a
// later call.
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

// Traces a line from its next column on, in anti mode from its own top and bottom corners. When
// `late` is set after the worker has traced a position in this call (`traced`), it stops before
// the next column and returns false; true when the line is complete. Every position draws from
// its own stream and starts its nearest distance afresh, so a line traced in pieces is the line
// traced at once.
bool trace_line(const RenderContext &context, PartTracedLine &work, const std::atomic<bool> &late, bool &traced)
{
    const ScreenSetup &screen = context.screen;
    const RenderProgress &progress = context.progress;
    const Random saved = random_generator();
    PixelState &pixel = pixel_state();
    trace_context().group_attributes = nullptr;
    const float far = context.options.far_clip;
    const int line = work.line;
    const float y = screen.line_y(line);
    LineBuffer buffer{work.words.data(), static_cast<int>(work.words.size()), work.written};
    const auto stops_at = [&](int column) {
        if (!traced || !late.load(std::memory_order_relaxed))
            return false;
        work.column = column;
        work.written = buffer.index;
        random_generator() = saved;
        return true;
    };
    if (progress.mode == MODE_ANTI) {
        if (work.column == 0) {
            work.corners.resize(static_cast<std::size_t>(progress.traced_columns) + 1);
            for (int k = 0; k <= progress.traced_columns; ++k) {
                pixel.nearest_distance = pixel.nearest_depth = far;
                work.corners[k] = trace_grid_corner(screen, k, line);
            }
        }
        for (int c = work.column; c < progress.traced_columns; ++c) {
            if (stops_at(c))
                return false;
            const float x = screen.column_x(c);
            pixel.nearest_distance = pixel.nearest_depth = far;
            if (c == 0)
                work.bottom_left = trace_grid_corner(screen, c, line + 1);
            const color bottom_right = trace_grid_corner(screen, c + 1, line + 1);
            start_position(screen, c, line, Draw::Pixel);
            SampleSum sum;
            sum.ci = 0.25f * (work.corners[c] + work.corners[c + 1] + work.bottom_left + bottom_right);
            sum.oi = shading::Oi;
            sum.weight = 1;
            sum.count = 1;
            SampleOffsets jitter;
            sample_pixel(x, y, sum, jitter);
            resolve(sum);
            output_pixel(buffer);
            work.bottom_left = bottom_right;
            traced = true;
        }
    } else {
        for (int c = work.column; c < progress.traced_columns; ++c) {
            if (stops_at(c))
                return false;
            start_position(screen, c, line, Draw::Pixel);
            sample_position(screen.column_x(c), y);
            output_pixel(buffer);
            traced = true;
        }
    }
    work.written = buffer.index;
    random_generator() = saved;
    return true;
}

// How often the calling thread hands the finished lines to the display while the workers trace.
constexpr std::chrono::milliseconds WritingInterval{2};

struct Batch {
    Batch(RenderContext &render, int first) : context(render), next_line(first) {}
    RenderContext &context;
    std::atomic<int> next_line;
    std::atomic<bool> late{false}; // the call's time is up, or the display failed
    std::atomic<bool> aborted{false};
    std::mutex done_lock;
};

// The line a worker goes on with: the lowest one a call left part-traced, else the next one not
// begun; false when none is left.
bool take_line(Batch &batch, PartTracedLine &work)
{
    RenderProgress &progress = batch.context.progress;
    {
        std::lock_guard guard(batch.done_lock);
        std::vector<PartTracedLine> &parts = progress.batch_part_lines;
        if (!parts.empty()) {
            const auto lowest = std::min_element(parts.begin(), parts.end(),
                                                 [](const auto &a, const auto &b) { return a.line < b.line; });
            work = std::move(*lowest);
            parts.erase(lowest);
            return true;
        }
    }
    const int line = batch.next_line.fetch_add(1);
    if (line >= progress.traced_lines)
        return false;
    work.line = line;
    work.column = 0;
    work.written = 0;
    work.words.resize(static_cast<std::size_t>(progress.buffer.capacity));
    return true;
}

void work(Batch &batch, std::vector<std::string> &messages)
{
    RenderContext &context = batch.context;
    RenderProgress &progress = context.progress;
    DeferredReports defer(messages);
    PartTracedLine part;
    // Every worker traces at least one position, so each call makes progress.
    bool traced = false;
    try {
        platform::AbortPoint abort_point;
        while (!batch.aborted.load()) {
            if (traced && batch.late.load(std::memory_order_relaxed))
                break;
            if (!take_line(batch, part))
                break;
            const bool complete = trace_line(context, part, batch.late, traced);
            std::lock_guard guard(batch.done_lock);
            if (!complete) {
                progress.batch_part_lines.push_back(std::move(part));
                break;
            }
            progress.batch_lines[part.line].assign(part.words.begin(), part.words.begin() + part.written);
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

    // Lines traced before a stop stay valid, whole or in part; those the display has are dropped.
    progress.batch_lines.erase(progress.batch_lines.begin(), progress.batch_lines.lower_bound(progress.line));
    std::erase_if(progress.batch_part_lines,
                  [&progress](const PartTracedLine &part) { return part.line < progress.line; });
    Batch batch(context, std::max(progress.batch_next, progress.line));
    const int workers = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::vector<std::string>> messages(static_cast<std::size_t>(workers));
    const auto job = [&batch, &messages](int k) { work(batch, messages[static_cast<std::size_t>(k)]); };
    // The finished lines go to the display in order while the workers trace on. When the time
    // is up every worker stops at its next position, not at the end of its line: the others
    // would wait for the slowest line.
    bool display_failed = false;
    const Clock::time_point end = timed ? deadline : Clock::time_point::max();
    // While the workers trace, the writing stops at the end of the time too, in case the lines
    // come faster than the display takes them.
    const auto write_finished = [&](Clock::time_point until) {
        while (Clock::now() < until) {
            std::vector<std::uint16_t> words;
            {
                std::lock_guard guard(batch.done_lock);
                const auto done = progress.batch_lines.find(progress.line);
                if (done == progress.batch_lines.end())
                    return true;
                words = std::move(done->second);
                progress.batch_lines.erase(done);
            }
            write_line(context, words.data(), static_cast<int>(words.size()));
            if (ended_by_display_failure(context)) {
                display_failed = true;
                return false;
            }
        }
        return true;
    };
    context.workers.run(workers, job, {end, batch.late, [&] { return write_finished(end); }, WritingInterval});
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
    if (display_failed || !write_finished(Clock::time_point::max()))
        return 1;
    return progress.line >= progress.traced_lines ? finish_render(context) : 0;
}
