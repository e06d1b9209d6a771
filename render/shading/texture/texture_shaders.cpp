// The texture shaders: texture and environment read a map of the map library, show_st, checker
// and screen are patterns in the wrapped texture coordinates. Each leaves a colour in Ci, an
// opacity in Oi and its blend weights in TextureBlend; the texture list lays them over Cs and Os.
#include "fotrel/graphics_state.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "fotrel/transform.h"
#include "mipmap/mipmap.h"
#include "render/params/param_table.h"
#include "render/shading/shader_tables.h"
#include "render/shading/texture/map_binding.h"
#include "render/shading/texture/screen_grid.h"
#include "render/shading/texture/texture_corners.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

// Bits of a map texture's "flag": which of the colour and the opacity the map gives.
constexpr short ColourBit = 1;
constexpr short OpacityBit = 2;

// Each 't' of the flag letters sets the colour bit and each 'o' the opacity bit; other letters
// do nothing.
short flag_bits(const char *letters)
{
    short bits = 0;
    for (const char *c = letters; c && *c; ++c) {
        if (*c == 't')
            bits |= ColourBit;
        else if (*c == 'o')
            bits |= OpacityBit;
    }
    return bits;
}

void set_blend(const color &weights)
{
    shading::TextureBlend[0] = weights.r;
    shading::TextureBlend[1] = weights.g;
    shading::TextureBlend[2] = weights.b;
}

// texture, environment

struct TextureParams {
    short flag;
    float Km;
    const char *mapname; // the caller's string
    color A;
    Map *map; // null when the map could not be opened
    short swrap, twrap;
};

struct EnvironmentParams {
    short flag;
    float Km;
    const char *mapname; // the caller's string
    color A;
    point offset; // world space
    Map *map;     // null when the map could not be opened
    short swrap, twrap;
};

// The list of both map textures: what the blocks keep and what only the binding reads.
struct MapTextureSettings {
    const char *flag;
    float Km;
    const char *mapname;
    color A;
    point offset;
    float depth;
    const char *swrap, *twrap;
};

constexpr ParamRow<MapTextureSettings> TextureRows[] = {
    param<&MapTextureSettings::flag>("flag", "t"),           param<&MapTextureSettings::Km>("Km", 1),
    param<&MapTextureSettings::mapname>("mapname", nullptr), param<&MapTextureSettings::A>("A", {1, 1, 1}),
    param<&MapTextureSettings::depth>("depth", 0),           param<&MapTextureSettings::swrap>("swrap", "clamp"),
    param<&MapTextureSettings::twrap>("twrap", "clamp"),
};

constexpr ParamRow<MapTextureSettings> EnvironmentRows[] = {
    param<&MapTextureSettings::flag>("flag", "t"),           param<&MapTextureSettings::Km>("Km", 1),
    param<&MapTextureSettings::mapname>("mapname", nullptr), param<&MapTextureSettings::A>("A", {1, 1, 1}),
    param<&MapTextureSettings::offset>("offset", {0, 0, 0}), param<&MapTextureSettings::depth>("depth", 0),
    param<&MapTextureSettings::swrap>("swrap", "clamp"),     param<&MapTextureSettings::twrap>("twrap", "clamp"),
};

// Reads the list into the block; with a complete list that names a map, opens the map.
template <class Block, std::size_t N>
void map_texture_setparam(Block &block, ParamList &params, const char *message,
                          const ParamRow<MapTextureSettings> (&rows)[N])
{
    MapTextureSettings s{};
    const bool complete = read_settings(params, message, rows, s);
    block.flag = flag_bits(s.flag);
    block.Km = s.Km;
    block.mapname = s.mapname;
    block.A = s.A;
    if constexpr (requires { block.offset; })
        block.offset = s.offset;
    bind_shader_map(complete, block.mapname, message, {s.swrap, s.twrap, s.depth}, block.map, block.swrap, block.twrap);
}

void texture_setparam(void *block, ParamList &params)
{
    map_texture_setparam(*new (block) TextureParams{}, params, "textureのパラメータに誤りがある", TextureRows);
}

void environment_setparam(void *block, ParamList &params)
{
    map_texture_setparam(*new (block) EnvironmentParams{}, params, "environmentのパラメータに誤りがある",
                         EnvironmentRows);
}

// Ci and Oi from the map's colour c by the flag bits; the parts the map does not give keep the
// surface's own.
template <class Block>
void give_map_colour(const Block &p, const color &c)
{
    using namespace shading;
    Ci = (p.flag & ColourBit) ? p.Km * c : Cs;
    Oi = (p.flag & OpacityBit) ? p.Km * c : Os;
    set_blend(p.A);
}

// A map texture without a map (none named, or it could not be opened) changes nothing: it
// gives no colour and no weight.
void leave_surface()
{
    shading::Ci = {0, 0, 0};
    shading::Oi = {0, 0, 0};
    set_blend({0, 0, 0});
}

short texture_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const TextureParams *>(block);
    if (!p.map) {
        leave_surface();
        return 0;
    }
    color c{};
    if (p.flag) {
        p.map->MapSetMode(MapColor, p.swrap, p.twrap);
        c = p.map->MapLookup(s_raw, t_raw, &Cs);
    }
    give_map_colour(p, c);
    return 0;
}

// The map is looked up in the direction of the reflected ray, in world space: the offset moves
// the point of view inside the surrounding sphere.
short environment_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const EnvironmentParams *>(block);
    if (!p.map) {
        leave_surface();
        return 0;
    }
    color c{};
    if (p.flag) {
        const point reflected = reflect(I, N);
        const point direction = transform("camera", "world", reflected + transform("world", "camera", p.offset));
        float du = 0, dv = 0;
        p.map->MapSetMode(MapColor, p.swrap, p.twrap);
        p.map->MapDirection(&direction, &du, &dv);
        // through the corner coordinates, not wrapped: the map's own wrap modes apply
        const TextureCoordinates at =
            CurrentAttributes ? corner_coordinates(*CurrentAttributes, du, dv) : TextureCoordinates{du, dv};
        c = p.map->MapLookup(at.s, at.t, &Cs);
    }
    give_map_colour(p, c);
    return 0;
}

constexpr t_rayshadertbl Texture{sizeof(TextureParams), texture_setparam, texture_shade, nullptr};
constexpr t_rayshadertbl Environment{sizeof(EnvironmentParams), environment_setparam, environment_shade, nullptr};

// show_st: the wrapped texture coordinates as red and green.

short show_st_shade(void *)
{
    using namespace shading;
    Ci = {s, t, 0};
    Oi = Os;
    set_blend({1, 1, 1});
    return 0;
}

constexpr t_rayshadertbl ShowSt{0, nullptr, show_st_shade, nullptr};

// The fractional parts of frequency * s and frequency * t: where the point lies in its cell.
struct CellPosition {
    float fs, ft;
};

CellPosition cell_position(float frequency)
{
    return {std::fmod(frequency * shading::s, 1.0f), std::fmod(frequency * shading::t, 1.0f)};
}

// checker: each cell of 1 / frequency holds four squares, two of the surface's colour and two
// of blackcolor, diagonally opposite.

struct CheckerParams {
    float frequency;
    color blackcolor;
    color A;
};

constexpr ParamRow<CheckerParams> CheckerRows[] = {
    param<&CheckerParams::frequency>("frequency", 10),
    param<&CheckerParams::blackcolor>("blackcolor", {0, 0, 0}),
    param<&CheckerParams::A>("A", {1, 1, 1}),
};

void checker_setparam(void *block, ParamList &params)
{
    read_settings(params, "checkerパラメータに誤りがある", CheckerRows, *new (block) CheckerParams{});
}

short checker_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const CheckerParams *>(block);
    const CellPosition at = cell_position(p.frequency);
    const bool surface = at.fs >= 0.5f ? at.ft >= 0.5f : at.ft <= 0.5f;
    Ci = surface ? Cs : p.blackcolor;
    Oi = Os;
    set_blend(p.A);
    return 0;
}

constexpr t_rayshadertbl Checker{sizeof(CheckerParams), checker_setparam, checker_shade, nullptr};

// screen: a grid of opaque lines in the surface's colour, density wide (a part of the cell),
// with transparent white holes between them.

void screen_setparam(void *block, ParamList &params)
{
    read_settings(params, ScreenGridMessage, ScreenGridRows, *new (block) ScreenGrid{});
}

short screen_shade(void *block)
{
    using namespace shading;
    if (in_screen_opening(*static_cast<const ScreenGrid *>(block), s, t)) {
        Oi = {0, 0, 0};
        Ci = {1, 1, 1};
    } else {
        Oi = {1, 1, 1};
        Ci = Cs;
    }
    set_blend({1, 1, 1});
    return 0;
}

constexpr t_rayshadertbl Screen{sizeof(ScreenGrid), screen_setparam, screen_shade, nullptr};

} // namespace

const ShaderEntry TextureShaders[] = {
    {"texture", [] { return &Texture; }}, {"environment", [] { return &Environment; }},
    {"show_st", [] { return &ShowSt; }},  {"checker", [] { return &Checker; }},
    {"screen", [] { return &Screen; }},   TableEnd,
};

} // namespace fotrel
