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
#include <new>
#include <string>
#include <vector>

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

// What each 16-bit word of a display pixel holds, in the order the plain output path writes
// them: a colour channel (0, 1, 2), the alpha channel, or a value the brush leaves as it is
// (depth, distance and the three words of the normal).
enum WordUse : signed char { KEEP = -1, RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };

std::vector<WordUse> word_layout(const std::string &letters)
{
    std::vector<WordUse> uses;
    for (char letter : letters)
        switch (letter) {
        case 'r': uses.push_back(RED); break;
        case 'g': uses.push_back(GREEN); break;
        case 'b': uses.push_back(BLUE); break;
        case 'a': uses.push_back(ALPHA); break;
        case 'z':
        case 'd': uses.push_back(KEEP); break;
        case 'n': uses.insert(uses.end(), 3, KEEP); break;
        default: break; // letters the output path does not write take no word
        }
    return uses;
}

// The words of one stroke: the layout of a display pixel and room for one pixel's old and new
// values, made once per stroke.
struct StampWords {
    std::vector<WordUse> uses;
    std::vector<std::uint16_t> old, words;
    bool keeps = false; // some word is kept as it is
    int alpha_value = 0;
};

// Where a stroke's pixels go: the display itself, or, for a display that writes strictly in
// sequence (a file, the caller's memory), the paint pass's own frame of the image, written to
// the display when the painting is done.
struct PixelPlace {
    long display_offset; // y * display width + x
    long frame_index;    // the first word of the pixel in the frame
};

// One display pixel of a brush cell: blended over what is there unless the cell is opaque.
void stamp_pixel(const PixelPlace &place, const PainterBrush::Cell &cell, StampWords &stamp)
{
    RenderContext &context = render_context();
    DisplayDriver &display = *context.display.driver;
    std::vector<std::uint16_t> &frame = context.progress.paint_frame;
    const Options &o = context.options;
    const int count = static_cast<int>(stamp.uses.size());
    const float alpha = cell.alpha;
    // The old words are needed to blend, and to keep the words a brush does not paint.
    if (alpha != 1 || stamp.keeps) {
        if (!frame.empty()) {
            std::copy_n(frame.begin() + place.frame_index, count, stamp.old.begin());
        } else {
            std::fill(stamp.old.begin(), stamp.old.end(), std::uint16_t(0));
            display.seek(place.display_offset, 0);
            display.read(stamp.old.data(), count);
        }
    }
    const float channels[3] = {cell.colour.r, cell.colour.g, cell.colour.b};
    for (int i = 0; i < count; ++i) {
        const WordUse use = stamp.uses[static_cast<std::size_t>(i)];
        std::uint16_t &word = stamp.words[static_cast<std::size_t>(i)];
        const std::uint16_t old = stamp.old[static_cast<std::size_t>(i)];
        if (use == ALPHA) {
            word = static_cast<std::uint16_t>(stamp.alpha_value);
        } else if (use == KEEP) {
            word = old;
        } else {
            // The channel value is blended with the old one in float, as alpha is.
            const int value = quantize(o.quantize[use], channels[use]);
            word = alpha == 1 ? static_cast<std::uint16_t>(value)
                              : blended_word(old * (1 - alpha) + static_cast<float>(value) * alpha);
        }
    }
    if (!frame.empty()) {
        std::copy_n(stamp.words.begin(), count, frame.begin() + place.frame_index);
        return;
    }
    display.seek(place.display_offset, 0);
    display.write(stamp.words.data(), count);
}

void stamp_brush(const t_rayshader &painter, long column, long row)
{
    RenderContext &context = render_context();
    const ScreenSetup &screen = context.screen;
    const DisplayState &display = context.display;
    const auto &brush = *static_cast<const PainterBrush *>(painter.param);
    const long capacity = brush_capacity(painter);
    const long image_x =
        display.origin_x + std::lround(context.options.format_xres * context.options.crop_xmin) + screen.x_offset;
    const long image_y =
        display.origin_y + std::lround(context.options.format_yres * context.options.crop_ymin) + screen.y_offset;
    const long centre_x = image_x + column * screen.step_x, centre_y = image_y + row * screen.step_y;
    StampWords stamp;
    stamp.uses = word_layout(display.setup.mode);
    stamp.old.assign(stamp.uses.size(), 0);
    stamp.words.assign(stamp.uses.size(), 0);
    stamp.keeps = std::find(stamp.uses.begin(), stamp.uses.end(), KEEP) != stamp.uses.end();
    stamp.alpha_value = quantize(context.options.quantize[3], std::max({shading::Oi.r, shading::Oi.g, shading::Oi.b}));
    const auto *cells = reinterpret_cast<const unsigned char *>(&brush) + offsetof(PainterBrush, cells);
    for (long i = 0; i < brush.height; ++i)
        for (long j = 0; j < brush.width; ++j) {
            const long number = j + i * brush.width;
            if (number >= capacity)
                return;
            const auto &cell = *reinterpret_cast<const PainterBrush::Cell *>(cells + static_cast<std::size_t>(number) *
                                                                                         sizeof(PainterBrush::Cell));
            const long x0 = centre_x + (j - brush.width / 2) * screen.step_x;
            const long y0 = centre_y + (i - brush.height / 2) * screen.step_y;
            for (long y = y0; y < y0 + screen.step_y; ++y)
                for (long x = x0; x < x0 + screen.step_x; ++x)
                    if (x >= image_x && x < image_x + screen.columns && y >= image_y && y < image_y + screen.lines)
                        stamp_pixel({y * display.setup.xres + x, ((y - image_y) * screen.columns + (x - image_x)) *
                                                                     static_cast<long>(stamp.uses.size())},
                                    cell, stamp);
        }
}

// A display that writes in sequence receives the painting line by line once it is done, as the
// traced lines of a plain render would come.
void write_paint_frame()
{
    RenderContext &context = render_context();
    RenderProgress &paint = context.progress;
    if (paint.paint_frame.empty())
        return;
    const ScreenSetup &screen = context.screen;
    const long line_words = static_cast<long>(screen.columns) * words_per_pixel(context.display.setup.mode);
    DisplayDriver &display = *context.display.driver;
    for (long line = 0; line < screen.lines; ++line) {
        display.seek(line * context.display.setup.xres, 0);
        display.write(paint.paint_frame.data() + line * line_words, static_cast<int>(line_words));
    }
    paint.paint_frame.clear();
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
    // At least one stroke and at most one per cell; a loop factor that is not a number gives one.
    paint.strokes_per_pass = per_pass >= 1 ? static_cast<long>(std::min(per_pass, double(paint.paint_cells))) : 1;
    paint.stroke = 0;
    paint.pass = 0;
    paint.paint_random = Random{};
    paint.paint_frame.clear();
    if (!context.display.driver->seeks_pixels()) {
        const std::size_t words = static_cast<std::size_t>(screen.columns) * static_cast<std::size_t>(screen.lines) *
                                  static_cast<std::size_t>(words_per_pixel(context.display.setup.mode));
        try {
            paint.paint_frame.assign(words, 0);
        } catch (const std::bad_alloc &) {
            RiErrorPrint(0, 0, "バッファ領域を確保できません");
            return false;
        }
    }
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
    if (positions <= 0)
        return true;
    // The first position not yet painted, from a random cell on, wrapping. The bitmap runs on
    // across the passes, so that later passes paint the positions earlier ones passed over
    // (cleared once every position has had its stroke); cleared at every pass, the search would
    // find the first positions of the cells again and again and never reach the rest.
    const Random saved = random_generator();
    random_generator() = paint.paint_random;
    const long cell = static_cast<long>(::noise(1.0f) * static_cast<float>(paint.paint_cells)) % paint.paint_cells;
    const long start = cell * 32 % positions;
    long index = start;
    long tried = 0;
    for (; tried < positions && visited(index); ++tried)
        index = (index + 1) % positions;
    if (tried == positions) {
        std::memset(paint.painted, 0, static_cast<std::size_t>(paint.paint_cells * 4));
        index = start;
    }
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
    paint.paint_random = random_generator();
    random_generator() = saved;

    paint.stroke = (paint.stroke + 1) % paint.strokes_per_pass;
    if (paint.stroke == 0)
        ++paint.pass;
    if (paint.pass < Passes)
        return false;
    write_paint_frame();
    return true;
}

} // namespace fotrel
