#include "render/output/paint_pass.h"

#include "fotrel/frame.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/output/pixel_output.h"
#include "render/output/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace fotrel {
namespace {

constexpr int Passes = 32;

RenderProgress &paint() { return render_context().progress; }
bool visited(long index) { return paint().painted[index >> 3] & (1u << (index & 7)); }
void mark(long index) { paint().painted[index >> 3] |= static_cast<unsigned char>(1u << (index & 7)); }

// The cells the shader's block holds room for.
long brush_capacity(const t_rayshader &painter)
{
    const long bytes = painter.table->paramsize;
    const long header = offsetof(PainterBrush, cells);
    return bytes > header ? (bytes - header) / static_cast<long>(sizeof(PainterBrush::Cell)) : 0;
}

// A blended channel as a display word: truncated toward zero, then wrapped into 16 bits as the
// plain output path writes its values (a negative minimum of the quantize record gives negative
// channels). A blend that is not a number, or beyond what an int holds, writes 0.
std::uint16_t blended_word(float blend)
{
    if (!(blend > -2147483648.0f && blend < 2147483648.0f))
        return 0;
    return static_cast<std::uint16_t>(static_cast<int>(blend));
}

// One display pixel of a brush cell: blended over what is there unless the cell is opaque.
void stamp_pixel(long offset, const PainterBrush::Cell &cell, int alpha_value)
{
    RenderContext &context = render_context();
    DisplayDriver &display = *context.display.driver;
    const std::string &letters = context.display.setup.mode;
    const Options &o = context.options;
    std::uint16_t old[16] = {};
    const int count = std::min<int>(static_cast<int>(letters.size()), 16);
    const float alpha = cell.alpha;
    if (alpha != 1) {
        display.seek(offset, 0);
        display.read(old, count);
    }
    const float channels[3] = {cell.colour.r, cell.colour.g, cell.colour.b};
    std::uint16_t words[16] = {};
    for (int i = 0; i < count; ++i) {
        const char letter = letters[static_cast<std::size_t>(i)];
        const int channel = letter == 'r' ? 0 : letter == 'g' ? 1 : letter == 'b' ? 2 : -1;
        if (channel >= 0) {
            // The channel value is blended with the old one in float, as alpha is.
            const int value = quantize(o.quantize[channel], channels[channel]);
            words[i] = alpha == 1 ? static_cast<std::uint16_t>(value)
                                  : blended_word(old[i] * (1 - alpha) + static_cast<float>(value) * alpha);
        } else if (letter == 'a') {
            words[i] = static_cast<std::uint16_t>(alpha_value);
        } else {
            words[i] = old[i];
        }
    }
    display.seek(offset, 0);
    display.write(words, count);
}

void stamp_brush(const t_rayshader &painter, long column, long row)
{
    RenderContext &context = render_context();
    const ScreenSetup &screen = context.screen;
    const DisplayState &display = context.display;
    const auto &brush = *static_cast<const PainterBrush *>(painter.param);
    const long capacity = brush_capacity(painter);
    const long image_x = display.origin_x + std::lround(context.options.format_xres * context.options.crop_xmin);
    const long image_y = display.origin_y + std::lround(context.options.format_yres * context.options.crop_ymin);
    const long centre_x = image_x + column * screen.step_x, centre_y = image_y + row * screen.step_y;
    const int alpha_value =
        quantize(context.options.quantize[3], std::max({shading::Oi.r, shading::Oi.g, shading::Oi.b}));
    for (long i = 0; i < brush.height; ++i)
        for (long j = 0; j < brush.width; ++j) {
            const long number = j + i * brush.width;
            if (number >= capacity)
                return;
            const long x0 = centre_x + (j - brush.width / 2) * screen.step_x;
            const long y0 = centre_y + (i - brush.height / 2) * screen.step_y;
            for (long y = y0; y < y0 + screen.step_y; ++y)
                for (long x = x0; x < x0 + screen.step_x; ++x)
                    if (x >= image_x && x < image_x + screen.columns && y >= image_y && y < image_y + screen.lines)
                        stamp_pixel(y * display.setup.xres + x, brush.cells[number], alpha_value);
        }
}

} // namespace

bool prepare_paint_pass()
{
    RenderContext &context = render_context();
    const ScreenSetup &screen = context.screen;
    const t_rayshader &painter = *context.shaders.painter;
    RenderProgress &paint = context.progress;
    paint.paint_columns = (screen.columns + screen.step_x - 1) / screen.step_x;
    paint.paint_rows = (screen.lines + screen.step_y - 1) / screen.step_y;
    const long positions = paint.paint_columns * paint.paint_rows;
    paint.paint_cells = std::max(1L, (positions + 31) / 32);
    paint.painted = static_cast<unsigned char *>(ri_alloc_guarded(static_cast<std::uint32_t>(paint.paint_cells * 4)));
    if (!paint.painted) {
        RiErrorPrint(0, 0, "バッファ領域を確保できません");
        return false;
    }
    const short width =
        painter.param && painter.table->paramsize >= 2 ? static_cast<const PainterBrush *>(painter.param)->width : 1;
    const double per_pass = double(paint.paint_cells) * double(paint.painter_loop) / std::max<short>(width, 1);
    paint.strokes_per_pass = std::clamp<long>(static_cast<long>(per_pass), 1, paint.paint_cells);
    paint.stroke = 0;
    paint.pass = 0;
    return true;
}

bool paint_stroke()
{
    RenderContext &context = render_context();
    const t_rayshader &painter = *context.shaders.painter;
    RenderProgress &paint = context.progress;
    if (paint.pass >= Passes)
        return true;
    const long positions = paint.paint_columns * paint.paint_rows;
    if (paint.stroke == 0)
        std::memset(paint.painted, 0, static_cast<std::size_t>(paint.paint_cells * 4));

    // The first position of this pass not yet painted, from a random cell on, wrapping.
    const long cell = static_cast<long>(::noise(1.0f) * static_cast<float>(paint.paint_cells)) % paint.paint_cells;
    const long start = cell * 32 % positions;
    long index = start;
    for (long tried = 0; tried < positions && visited(index); ++tried)
        index = (index + 1) % positions;
    mark(index);
    const long row = index / paint.paint_columns, column = index % paint.paint_columns;

    const ScreenSetup &screen = context.screen;
    const color ci = sample_position(screen.column_x(column), screen.line_y(row));
    shading::Ci = ci;
    apply_exposure();
    shading::CurrentLight = &painter;
    painter.table->shade(painter.param);
    if (painter.param)
        stamp_brush(painter, column, row);

    paint.stroke = (paint.stroke + 1) % paint.strokes_per_pass;
    if (paint.stroke == 0)
        ++paint.pass;
    return paint.pass >= Passes;
}

} // namespace fotrel
