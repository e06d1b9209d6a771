// The painter shaders. Each fills its parameter block with a brush (width and height in cells,
// then a colour and an alpha per cell, in row order) for the pixel just sampled; the paint pass
// stamps that brush centred on the pixel.
//
//   beta    one opaque cell in the pixel's colour
//   brush   a pattern of up to 16 x 16 cells, its colours and alphas varied by noise
//   normal  a short stroke along the surface normal as the screen sees it
//   filter  a 3 x 3 or 5 x 5 tent of the pixel's colour
#include "fotrel/frame.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/output/paint_pass.h"
#include "render/params/param_table.h"
#include "render/shading/shader_tables.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fotrel {
namespace {

using Cell = PainterBrush::Cell;

// The bytes of a brush block with room for `cells` cells.
constexpr unsigned short brush_bytes(int cells)
{
    return static_cast<unsigned short>(offsetof(PainterBrush, cells) + static_cast<std::size_t>(cells) * sizeof(Cell));
}

// Cell `number` of the block; the block holds as many cells as its shader's size gives room for.
Cell &cell(void *block, int number)
{
    auto *cells = reinterpret_cast<unsigned char *>(block) + offsetof(PainterBrush, cells);
    return *reinterpret_cast<Cell *>(cells + static_cast<std::size_t>(number) * sizeof(Cell));
}

PainterBrush &brush_of(void *block) { return *static_cast<PainterBrush *>(block); }

// A fresh pseudo-random value in -1..1.
float signed_noise() { return 2 * ::noise(1.0f) - 1; }

// beta: the pixel itself, opaque.

void beta_setparam(void *block, ParamList &)
{
    brush_of(block).width = 1;
    brush_of(block).height = 1;
}

short beta_shade(void *block)
{
    brush_of(block).width = 1;
    brush_of(block).height = 1;
    cell(block, 0) = {shading::Ci, 1};
    return 0;
}

// brush: a pattern sampled over x and y ranges into a mask of at most 16 x 16 cells.

constexpr int MaskSize = 16;
constexpr const char *BrushMessage = "ブラシのパラメータに誤りがある";

// The patterns '0' to '4', top row first; bit 15 of a row is its leftmost pixel.
constexpr std::uint16_t Patterns[5][MaskSize] = {
    // one diagonal line two pixels wide, bottom left to top right
    {0x0001, 0x0003, 0x0006, 0x000C, 0x0018, 0x0030, 0x0060, 0x00C0, 0x0180, 0x0300, 0x0600, 0x0C00, 0x1800, 0x3000,
     0x6000, 0xC000},
    // two diagonal lines four pixels apart, wrapping
    {0x0011, 0x0022, 0x0044, 0x0088, 0x0110, 0x0220, 0x0440, 0x0880, 0x1100, 0x2200, 0x4400, 0x8800, 0x1001, 0x2002,
     0x4004, 0x8008},
    // three diagonal lines four pixels apart, wrapping
    {0x0111, 0x0222, 0x0444, 0x0888, 0x1110, 0x2220, 0x4440, 0x8880, 0x1101, 0x2202, 0x4404, 0x8808, 0x1011, 0x2022,
     0x4044, 0x8088},
    // diagonal lines every four pixels over the whole square
    {0x1111, 0x2222, 0x4444, 0x8888, 0x1111, 0x2222, 0x4444, 0x8888, 0x1111, 0x2222, 0x4444, 0x8888, 0x1111, 0x2222,
     0x4444, 0x8888},
    // the outline of a diamond touching the middle of each side
    {0x0180, 0x0240, 0x0420, 0x0810, 0x1008, 0x2004, 0x4002, 0x8001, 0x8001, 0x4002, 0x2004, 0x1008, 0x0810, 0x0420,
     0x0240, 0x0180},
};

// What every brush binding sets for all brushes: the last binding wins.
struct BrushSettings {
    float color_noise = 0.1f, alpha_noise = 0.3f;
    color tint{1, 1, 1};
    float alpha = 1;
    std::uint16_t mask[MaskSize] = {}; // bit j of row i: cell (j, i) belongs to the pattern
};

// The shared brush settings. They outlive RiBegin as a binding's settings do, and only the
// calling thread binds and paints.
BrushSettings shared_brush;

struct BrushParams {
    const char *id;
    float xrange[3], yrange[3]; // start, end, step
    float color_noise, alpha_noise;
    color tint;
    float alpha;
};

constexpr ParamRow<BrushParams> BrushRows[] = {
    param<&BrushParams::id>("id", "0"),
    param<&BrushParams::xrange>("xrange", {0, 16, 1}),
    param<&BrushParams::yrange>("yrange", {0, 16, 1}),
    param<&BrushParams::color_noise>("color_noise", 0.1f),
    param<&BrushParams::alpha_noise>("alpha_noise", 0.3f),
    param<&BrushParams::tint>("color", {1, 1, 1}),
    param<&BrushParams::alpha>("alpha", 1),
};

// The sample positions of a range (start, start + step, ... while below end), at most the
// mask's 16; `clipped` is set when the range gives more.
int range_samples(const float range[3], float positions[MaskSize], bool &clipped)
{
    int count = 0;
    for (float at = range[0]; at < range[1]; at += range[2]) {
        if (count == MaskSize) {
            clipped = true;
            break;
        }
        positions[count++] = at;
    }
    return count;
}

// Whether pattern pixel (int x, int y) is set; pixels outside the square are not.
bool pattern_pixel(const std::uint16_t pattern[MaskSize], float x, float y)
{
    if (!(x > -1 && x < MaskSize && y > -1 && y < MaskSize))
        return false;
    const int column = static_cast<int>(x), row = static_cast<int>(y); // toward zero
    return (pattern[row] >> (MaskSize - 1 - column)) & 1u;
}

void brush_setparam(void *block, ParamList &params)
{
    BrushParams p;
    read_settings(params, BrushMessage, BrushRows, p);
    shared_brush.color_noise = p.color_noise;
    shared_brush.alpha_noise = p.alpha_noise;
    shared_brush.tint = p.tint;
    shared_brush.alpha = p.alpha;

    // A range without samples (the brush would paint nothing) or with more than the mask holds,
    // and an id without a pattern, are reported; the brush keeps the first 16 samples and the
    // patterns it knows.
    bool faulty = false;
    float xs[MaskSize], ys[MaskSize];
    const int columns = range_samples(p.xrange, xs, faulty);
    const int rows = range_samples(p.yrange, ys, faulty);
    faulty = faulty || columns == 0 || rows == 0;
    std::memset(shared_brush.mask, 0, sizeof shared_brush.mask);
    const char *id = p.id;
    if (!id) {
        faulty = true;
        id = "0";
    }
    for (const char *c = id; *c; ++c) {
        if (*c < '0' || *c > '4') {
            faulty = true;
            continue;
        }
        const std::uint16_t *pattern = Patterns[*c - '0'];
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
                if (pattern_pixel(pattern, xs[j], ys[i]))
                    shared_brush.mask[i] = static_cast<std::uint16_t>(shared_brush.mask[i] | 1u << j);
    }
    brush_of(block).width = static_cast<short>(columns);
    brush_of(block).height = static_cast<short>(rows);
    if (faulty)
        RiErrorPrint(0, 0, BrushMessage);
}

short brush_shade(void *block)
{
    using shading::Ci;
    const BrushSettings &s = shared_brush;
    const PainterBrush &brush = brush_of(block);
    const int width = std::min<int>(brush.width, MaskSize), height = std::min<int>(brush.height, MaskSize);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            Cell &c = cell(block, j + i * width);
            // one draw per component, in the order r, g, b
            c.colour.r = Ci.r + signed_noise() * s.color_noise * s.tint.r;
            c.colour.g = Ci.g + signed_noise() * s.color_noise * s.tint.g;
            c.colour.b = Ci.b + signed_noise() * s.color_noise * s.tint.b;
            float a = (s.mask[i] >> j) & 1u ? s.alpha - s.alpha_noise : 0;
            if (a != 0)
                a += signed_noise() * s.alpha_noise;
            c.alpha = a;
        }
    return 0;
}

// normal: a stroke of up to four cells from the centre of a 9 x 9 brush towards where the
// normal points on the screen, the colour split between the two cells the line passes.

constexpr int NormalSize = 9, NormalCentre = 4, NormalSteps = 3;

short normal_shade(void *block)
{
    using shading::Ci;
    PainterBrush &brush = brush_of(block);
    const float dx = 4 * shading::N.x, dy = 4 * shading::N.y;
    // A normal facing the viewer (or one that is not a number) paints the pixel alone.
    if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) {
        brush.width = brush.height = 1;
        cell(block, 0) = {Ci, 1};
        return 0;
    }
    brush.width = brush.height = NormalSize;
    for (int k = 0; k < NormalSize * NormalSize; ++k)
        cell(block, k) = {color(0, 0, 0), 0};

    // Step along the axis of the larger offset; rows grow downwards, so y counts negatively.
    const bool along_x = std::fabs(dx) >= std::fabs(dy);
    const float major = along_x ? dx : -dy, minor = along_x ? -dy : dx;
    const float slope = minor / std::fabs(major); // at most 1 in size
    const int sign = major > 0 ? 1 : -1;
    auto put = [block, along_x](int at, int across, float weight) {
        const int column = along_x ? at : across, row = along_x ? across : at;
        cell(block, column + row * NormalSize) = {weight * Ci, 1};
    };
    for (int k = 0; k <= NormalSteps && static_cast<float>(k) <= std::fabs(major); ++k) {
        const int at = NormalCentre + sign * k;
        const float q = NormalCentre + static_cast<float>(k) * slope;
        const float below = std::floor(q), share = q - below;
        const int across = static_cast<int>(below);
        put(at, across, 1 - share);
        if (share > 0) // a line through the middle of a cell leaves its neighbour alone
            put(at, across + 1, share);
    }
    return 0;
}

// filter: a tent of weights w_i * w_j over 3 x 3 or 5 x 5 cells, scaled by Ks.

constexpr const char *FilterMessage = "フィルタパラメータに誤りがある";
constexpr float Tent3[3] = {0.5f, 1, 0.5f};
constexpr float Tent5[5] = {1.0f / 3, 2.0f / 3, 1, 2.0f / 3, 1.0f / 3};

struct FilterParams {
    const char *id;
    float ks;
};

constexpr ParamRow<FilterParams> FilterRows[] = {
    param<&FilterParams::id>("id", "1"),
    param<&FilterParams::ks>("Ks", 1),
};

void filter_setparam(void *block, ParamList &params)
{
    FilterParams p;
    read_settings(params, FilterMessage, FilterRows, p);
    if (!p.id) {
        RiErrorPrint(0, 0, FilterMessage);
        p.id = "1";
    }
    const bool small = std::strcmp(p.id, "1") == 0;
    const float *tent = small ? Tent3 : Tent5;
    const int size = small ? 3 : 5;
    PainterBrush &brush = brush_of(block);
    brush.width = brush.height = static_cast<short>(size);
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            cell(block, j + i * size).alpha = p.ks * tent[i] * tent[j];
}

short filter_shade(void *block)
{
    const PainterBrush &brush = brush_of(block);
    const int cells = std::min(brush.width * brush.height, 25);
    for (int k = 0; k < cells; ++k)
        cell(block, k).colour = shading::Ci;
    return 0;
}

// beta's block holds its one cell; the others hold their largest brush and a cell more.
constexpr t_rayshadertbl Beta{brush_bytes(1), beta_setparam, beta_shade, nullptr};
constexpr t_rayshadertbl Brush{brush_bytes(257), brush_setparam, brush_shade, nullptr};
constexpr t_rayshadertbl Normal{brush_bytes(82), nullptr, normal_shade, nullptr};
constexpr t_rayshadertbl Filter{brush_bytes(26), filter_setparam, filter_shade, nullptr};

const t_rayshadertbl *beta_shader() { return &Beta; }
const t_rayshadertbl *brush_shader() { return &Brush; }
const t_rayshadertbl *normal_shader() { return &Normal; }
const t_rayshadertbl *filter_shader() { return &Filter; }

} // namespace

const ShaderEntry PainterShaders[] = {
    {"beta", beta_shader}, {"brush", brush_shader}, {"normal", normal_shader}, {"filter", filter_shader}, TableEnd,
};

} // namespace fotrel
