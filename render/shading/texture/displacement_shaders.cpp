// The displacement shaders. None of them moves the traced surface: each bends the shading
// normal N before the textures and the surface shader run, as if the surface were displaced.
//
// dented: random dents, a different depth at every shaded point.
// pits:   the surface sunk along N by the height a map gives at (s, t).
// bmap:   the normal bent by the slope of the heights of a map (bump mapping).
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "mipmap/mipmap.h"
#include "render/params/param_table.h"
#include "render/shading/random_octaves.h"
#include "render/shading/shader_tables.h"
#include "render/shading/texture/map_binding.h"
#include "render/shading/texture/map_channel.h"

#include <new>

namespace fotrel {
namespace {

// dented

struct DentedParams {
    float Km;
};

constexpr ParamRow<DentedParams> DentedRows[] = {
    param<&DentedParams::Km>("Km", 1),
};

void dented_setparam(void *block, ParamList &params)
{
    read_settings(params, "dendedのパラメータに誤りがある", DentedRows, *new (block) DentedParams{});
}

// Six octaves of fresh random values, cubed, are the dent's depth.
short dented_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const DentedParams *>(block);
    const float sum = random_octaves();
    const float magnitude = sum * sum * sum;
    const point displaced = P - p.Km * magnitude * N;
    N = calculatenormal(displaced);
    return 0;
}

constexpr t_rayshadertbl Dented{sizeof(DentedParams), dented_setparam, dented_shade, nullptr};

// The two map shaders keep the same block: the strength, the map's name (the caller's string),
// the map and the modes its lookups use.
struct HeightMapParams {
    float Km;
    const char *mapname;
    Map *map = nullptr;
    short channel = 0, swrap = 0, twrap = 0;
};

// What their lists give; "type", "depth" and the wrap names are decoded at binding.
struct HeightMapSettings {
    float Km;
    const char *mapname;
    const char *type;
    float depth;
    const char *swrap, *twrap;
};

template <const char *const *MapNameParameter>
constexpr ParamRow<HeightMapSettings> HeightMapRows[] = {
    param<&HeightMapSettings::Km>("Km", 0.03f),         param<&HeightMapSettings::mapname>(*MapNameParameter, nullptr),
    param<&HeightMapSettings::type>("type", "r"),       param<&HeightMapSettings::depth>("depth", 0),
    param<&HeightMapSettings::swrap>("swrap", "clamp"), param<&HeightMapSettings::twrap>("twrap", "clamp"),
};

// Reads the list and opens the map it names; a list without the map's name reports `message`
// and leaves the shader without a map.
template <const char *const *MapNameParameter>
void height_map_setparam(void *block, ParamList &params, const char *message)
{
    HeightMapSettings s;
    const bool complete = read_settings(params, message, HeightMapRows<MapNameParameter>, s);
    auto &p = *new (block) HeightMapParams{.Km = s.Km, .mapname = s.mapname, .map = nullptr};
    if (bind_shader_map(complete, p.mapname, message, {s.swrap, s.twrap, s.depth}, p.map, p.swrap, p.twrap))
        p.channel = channel_code(s.type);
}

// pits

constexpr const char *Marks = "marks";

void pits_setparam(void *block, ParamList &params)
{
    height_map_setparam<&Marks>(block, params, "pitsのパラメータに誤りがる");
}

// Sinks the point by Km times the map's height in the chosen channel; a black map leaves the
// normal of the undisplaced point.
short pits_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const HeightMapParams *>(block);
    if (!p.map)
        return 0;
    p.map->MapSetMode(0, p.swrap, p.twrap);
    const color c = p.map->MapLookup(s_raw, t_raw, &Cs);
    const point displaced = P - p.Km * channel_value(c, p.channel) * N;
    N = calculatenormal(displaced);
    return 0;
}

constexpr t_rayshadertbl Pits{sizeof(HeightMapParams), pits_setparam, pits_shade, nullptr};

// bmap

constexpr const char *MapName = "mapname";

void bmap_setparam(void *block, ParamList &params)
{
    height_map_setparam<&MapName>(block, params, "bmapのパラメータに誤りがある");
}

// Km is the height of a white texel over a black one.
short bmap_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const HeightMapParams *>(block);
    if (!p.map)
        return 0;
    p.map->MapSetMode(p.channel, p.swrap, p.twrap);
    const point slope = p.map->MapBump(s_raw, t_raw, &N, &dPdu, &dPdv);
    point bent = N + p.Km * slope;
    N = normalize(bent);
    return 0;
}

constexpr t_rayshadertbl Bmap{sizeof(HeightMapParams), bmap_setparam, bmap_shade, nullptr};

const t_rayshadertbl *bmap_shader() { return &Bmap; }
const t_rayshadertbl *dented_shader() { return &Dented; }
const t_rayshadertbl *pits_shader() { return &Pits; }

} // namespace

const ShaderEntry DisplacementShaders[] = {
    {"bmap", bmap_shader},
    {"dented", dented_shader},
    {"pits", pits_shader},
    TableEnd,
};

} // namespace fotrel
