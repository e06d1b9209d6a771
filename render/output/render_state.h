// The state of a prepared render: the screen set up from the options at RiWorldEnd and the
// progress of the step-by-step loop.
#pragma once

#include "fotrel/types.h"
#include "render/output/primary_ray.h"
#include "render/shading/random.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fotrel {

/// Render modes chosen at RiWorldEnd from the name given to RiBegin.
enum RenderMode : short {
    MODE_CLEAR = 0,
    MODE_NORMAL = 1,
    MODE_ANTI = 2,
    MODE_PAINTER = 3,
    MODE_PREVIEW = 4,
};

/// The screen as RiWorldEnd sets it up.
struct ScreenSetup {
    float tan_half_fov = 1;
    float left = 0, right = 0, top = 0, bottom = 0; // narrowed to the crop window
    int width = 0, height = 0;                      // image size in pixels
    float dx = 0, dy = 0;                           // screen step per traced column, line
    int columns = 0, lines = 0;                     // image columns and lines in pixels
    float cylinder_radius = 1;
    int step_x = 1, step_y = 1; // pixel step, as whole pixels
    // The part of the image traced (RiTraceRegionHook): its first traced column and line in the
    // whole image, and its place there in pixels. Columns and lines above are the part's.
    int column0 = 0, line0 = 0;
    long x_offset = 0, y_offset = 0;

    /// The screen x of a traced column and the screen y of a traced line of the part, from
    /// their places in the whole image, so that a part traces the whole image's positions.
    float column_x(long column) const { return left + static_cast<float>(column0 + column) * dx; }
    float line_y(long line) const { return top + static_cast<float>(line0 + line) * dy; }
};

/// The channel values of one traced line as they are built.
struct LineBuffer {
    std::uint16_t *words = nullptr;
    int capacity = 0;
    int index = 0;
};

/// A line a batch call's time ran out in: where its worker stopped and what it had traced, for a
/// worker of a later call to go on with.
struct PartTracedLine {
    int line = 0;
    int column = 0;                   // the next traced column
    std::vector<std::uint16_t> words; // the display's words of the columns before it
    int written = 0;                  // how many of `words` those are
    std::vector<color> corners;       // anti mode: the line's top corners
    color bottom_left;                // anti mode: the bottom-left corner of `column`
};

/// The words a pixel gives its display, in the order of the mode's letters: each word is one of
/// the values r, g, b, a, z, d and the three of n, numbered 0 to 8.
struct PixelLayout {
    enum : unsigned char { RED, GREEN, BLUE, ALPHA, DEPTH, DISTANCE, NORMAL_X, NORMAL_Y, NORMAL_Z };
    std::vector<unsigned char> words;
    bool taken[7] = {}; // whether the mode takes r, g, b, a, z, d, n

    PixelLayout() = default;
    explicit PixelLayout(const std::string &mode);
};

/// The projection of the camera rays, read from the projection's name once per render.
enum class CameraProjection : unsigned char { PERSPECTIVE, ORTHOGRAPHIC, CYLINDRICAL };

struct RenderProgress {
    short running = 0;    // 0 idle, finished or stopped; 1 running; 2 while resuming
    bool stopped = false; // stopped by the user: a resume step may go on
    RenderMode mode = MODE_NORMAL;
    bool wire = false;
    bool corner_row = false; // anti mode: the top row of corners is still being traced
    int column = 0, line = 0;
    float x = 0, y = 0;
    float half_dx = 0, half_dy = 0;
    int traced_columns = 0, traced_lines = 0;
    float jitter_x = 0, jitter_y = 0;
    float lens_scale_x = 0, lens_scale_y = 0; // with depth of field: scale of the lens offsets
    float samples_min = 0, samples_max = 0;
    CameraProjection projection = CameraProjection::PERSPECTIVE;
    PixelLayout layout; // what each pixel of the display mode writes
    LineBuffer buffer;  // the traced line being built
    int line_limit = 0; // words of one image line: what is written of the buffer
    long output_offset = 0;
    color *corners = nullptr; // anti mode: the top corners of the current line
    color last_corner;        // anti mode: the bottom-left corner of the current pixel
    float wire_scale_x = 0, wire_scale_y = 0, wire_origin_x = 0, wire_origin_y = 0;
    float painter_loop = 1;
    const char *display_name = nullptr; // the part's own file name (RiTraceRegionHook), or null
    // Batch rendering: lines traced ahead of the one the display waits for, lines a call left
    // part-traced, and the next line to hand to a worker.
    std::map<int, std::vector<std::uint16_t>> batch_lines;
    std::vector<PartTracedLine> batch_part_lines;
    int batch_next = 0;
    // Painter mode: one bit per image position not painted since the bitmap was last cleared,
    // 32 passes of strokes, and the strokes' own random stream, started afresh for each render
    // so that a scene paints the same way every time.
    unsigned char *painted = nullptr;
    long paint_columns = 0, paint_rows = 0, paint_cells = 0;
    long strokes_per_pass = 1, stroke = 0;
    int pass = 0;
    Random paint_random;
    std::vector<std::uint16_t> paint_frame; // for displays that write in sequence, else empty
};

} // namespace fotrel
