// The meta-weight shaders: each sets the level W at which the field of a blob's elements is its
// surface (1 without a shader), from the texture coordinates of the point being evaluated. A
// higher W draws the surface in towards the elements' centres, a lower one pushes it out.
//
// metamap: W from a map, 1 where the channel is half bright.
// metasin: W varying as a sine over s and t.
#include "fotrel/shading.h"
#include "mipmap/mipmap.h"
#include "render/params/param_table.h"
#include "render/shading/shader_tables.h"
#include "render/shading/texture/map_binding.h"
#include "render/shading/texture/map_channel.h"

#include <cmath>
#include <new>
#include <numbers>

namespace fotrel {
namespace {

// metamap

struct MetamapParams {
    float Km;
    const char *mapname; // the caller's string
    short channel = 0;
    Map *map = nullptr;
    short swrap = 0, twrap = 0;
};

struct MetamapSettings {
    float Km;
    const char *mapname;
    const char *type;
    float depth;
    const char *swrap, *twrap;
};

constexpr ParamRow<MetamapSettings> MetamapRows[] = {
    param<&MetamapSettings::Km>("Km", 0.03f),         param<&MetamapSettings::mapname>("mapname", nullptr),
    param<&MetamapSettings::type>("type", "r"),       param<&MetamapSettings::depth>("depth", 0),
    param<&MetamapSettings::swrap>("swrap", "clamp"), param<&MetamapSettings::twrap>("twrap", "clamp"),
};

void metamap_setparam(void *block, ParamList &params)
{
    const char *message = "metamapのパラメータに誤りがある";
    MetamapSettings s;
    const bool complete = read_settings(params, message, MetamapRows, s);
    auto &p = *new (block) MetamapParams{.Km = s.Km, .mapname = s.mapname, .channel = 0, .map = nullptr};
    if (bind_shader_map(complete, p.mapname, message, {s.swrap, s.twrap, s.depth}, p.map, p.swrap, p.twrap))
        p.channel = channel_code(s.type);
}

// W = Km (v - 0.5) + 1 for the channel value v of the map; 1 without a map.
short metamap_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const MetamapParams *>(block);
    if (!p.map) {
        MetaWeight = 1;
        return 0;
    }
    p.map->MapSetMode(0, p.swrap, p.twrap);
    const color base{0, 0, 0};
    const color c = p.map->MapLookup(s_raw, t_raw, &base);
    MetaWeight = p.Km * (channel_value(c, p.channel) - 0.5f) + 1;
    return 0;
}

constexpr t_rayshadertbl Metamap{sizeof(MetamapParams), metamap_setparam, metamap_shade, nullptr};

// metasin

struct MetasinParams {
    float Km, Kw, Ku, Kv;
};

constexpr ParamRow<MetasinParams> MetasinRows[] = {
    param<&MetasinParams::Km>("Km", 1),
    param<&MetasinParams::Kw>("Kw", 1),
    param<&MetasinParams::Ku>("Ku", 1),
    param<&MetasinParams::Kv>("Kv", 1),
};

void metasin_setparam(void *block, ParamList &params)
{
    read_settings(params, "metasinのパラメータに誤りがある", MetasinRows, *new (block) MetasinParams{});
}

// W = Kw - (sin(pi s Ku) + sin(pi t Kv)) Km, over the wrapped s and t.
short metasin_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const MetasinParams *>(block);
    constexpr double Pi = std::numbers::pi;
    const double waves = std::sin(Pi * double(s) * double(p.Ku)) + std::sin(Pi * double(t) * double(p.Kv));
    MetaWeight = static_cast<float>(double(p.Kw) - waves * double(p.Km));
    return 0;
}

constexpr t_rayshadertbl Metasin{sizeof(MetasinParams), metasin_setparam, metasin_shade, nullptr};

const t_rayshadertbl *metamap_shader() { return &Metamap; }
const t_rayshadertbl *metasin_shader() { return &Metasin; }

} // namespace

const ShaderEntry MetaWeightShaders[] = {
    {"metamap", metamap_shader},
    {"metasin", metasin_shader},
    TableEnd,
};

} // namespace fotrel
