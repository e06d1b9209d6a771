// The hit shaders: each decides whether a ray's hit on a surface counts. A discarded hit lets
// the ray (and a shadow ray) pass through, so they cut holes into surfaces.
//
// hitmap: holes where a map, tinted by "color", is dark in all three components.
// screen: holes in the open part of each cell of the screen grid.
#include "fotrel/shading.h"
#include "mipmap/mipmap.h"
#include "render/params/param_table.h"
#include "render/shading/shader_tables.h"
#include "render/shading/texture/map_binding.h"
#include "render/shading/texture/screen_grid.h"

#include <new>

namespace fotrel {
namespace {

// hitmap

struct HitmapParams {
    const char *mapname; // the caller's string
    color tint;          // "color"
    Map *map = nullptr;
    short swrap = 0, twrap = 0;
};

struct HitmapSettings {
    const char *mapname;
    color tint;
    float depth;
    const char *swrap, *twrap;
};

constexpr ParamRow<HitmapSettings> HitmapRows[] = {
    param<&HitmapSettings::mapname>("mapname", nullptr), param<&HitmapSettings::tint>("color", {1, 1, 1}),
    param<&HitmapSettings::depth>("depth", 0),           param<&HitmapSettings::swrap>("swrap", "clamp"),
    param<&HitmapSettings::twrap>("twrap", "clamp"),
};

void hitmap_setparam(void *block, ParamList &params)
{
    const char *message = "ﾋｯﾄﾏｯﾌﾟﾊﾟﾗﾒｰﾀに誤りがある";
    HitmapSettings s;
    const bool complete = read_settings(params, message, HitmapRows, s);
    auto &p = *new (block) HitmapParams{.mapname = s.mapname, .tint = s.tint, .map = nullptr};
    bind_shader_map(complete, p.mapname, message, {s.swrap, s.twrap, s.depth}, p.map, p.swrap, p.twrap);
}

// Keeps the hit where one component of the tinted map reaches 0.5; without a map every hit.
short hitmap_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const HitmapParams *>(block);
    if (!p.map)
        return 1;
    p.map->MapSetMode(0, p.swrap, p.twrap);
    const color m = p.tint * p.map->MapLookup(s_raw, t_raw, &Cs);
    return m.r < 0.5f && m.g < 0.5f && m.b < 0.5f ? 0 : 1;
}

constexpr t_rayshadertbl Hitmap{sizeof(HitmapParams), hitmap_setparam, hitmap_shade, nullptr};

// screen

void screen_setparam(void *block, ParamList &params)
{
    read_settings(params, ScreenGridMessage, ScreenGridRows, *new (block) ScreenGrid{});
}

// Keeps the grid's bars, discards the openings between them.
short screen_shade(void *block)
{
    const auto &grid = *static_cast<const ScreenGrid *>(block);
    return in_screen_opening(grid, shading::s, shading::t) ? 0 : 1;
}

constexpr t_rayshadertbl Screen{sizeof(ScreenGrid), screen_setparam, screen_shade, nullptr};

const t_rayshadertbl *hitmap_shader() { return &Hitmap; }
const t_rayshadertbl *screen_shader() { return &Screen; }

} // namespace

const ShaderEntry HitShaders[] = {
    {"hitmap", hitmap_shader},
    {"screen", screen_shader},
    TableEnd,
};

} // namespace fotrel
