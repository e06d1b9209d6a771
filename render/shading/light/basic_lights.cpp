// Every light vector function also leaves the light's colour before any falloff in Cl, so that
// the illuminance loop passes over a black light before it traces a shadow ray; the shader then
// sets the light that arrives.
//
// The lights without extent: ambientlight (no direction, summed by ambient()), distantlight
// (parallel light from practically infinitely far away) and pointlight (a point that falls off
// with the distance).
#include "fotrel/lighting.h"
#include "fotrel/shading.h"
#include "render/core/vector_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/light/light_kinds.h"
#include "render/shading/light/light_params.h"

#include <new>

namespace fotrel {
namespace {

// ambientlight

struct AmbientLight {
    float intensity = 0.1f;
    color lightcolor{1, 1, 1};
};

void ambient_setparam(void *block, ParamList &params)
{
    AmbientLight &light = *new (block) AmbientLight{};
    read_params(params, "周囲光源のパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "intensity"))
            light.intensity = read_float(value);
        else if (param_is(name, "lightcolor"))
            light.lightcolor = read_color(value);
    });
}

short ambient_shade(void *block)
{
    const AmbientLight &light = *static_cast<const AmbientLight *>(block);
    shading::Cl = light.intensity * light.lightcolor;
    return 0;
}

constexpr t_rayshadertbl Ambient{sizeof(AmbientLight), ambient_setparam, ambient_shade, nullptr};

// distantlight

struct DistantLight {
    float intensity = 1;
    color lightcolor{1, 1, 1};
    point from{0, 0, 0};
    point to{0, 0, 1};
};

// Far enough that a shadow ray towards the light is effectively unbounded.
constexpr float DistantLength = 8e37f;

void distant_setparam(void *block, ParamList &params)
{
    DistantLight &light = *new (block) DistantLight{};
    light.from = to_camera(light.from);
    light.to = to_camera(light.to);
    read_params(params, "平行光源のパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "intensity"))
            light.intensity = read_float(value);
        else if (param_is(name, "lightcolor"))
            light.lightcolor = read_color(value);
        else if (param_is(name, "from"))
            light.from = to_camera(read_point(value));
        else if (param_is(name, "to"))
            light.to = to_camera(read_point(value));
    });
}

void distant_vector(void *block, const point &)
{
    const DistantLight &light = *static_cast<const DistantLight *>(block);
    shading::L = DistantLength * normalize(light.from - light.to);
    shading::Cl = light.intensity * light.lightcolor;
}

short distant_shade(void *block)
{
    const DistantLight &light = *static_cast<const DistantLight *>(block);
    solar();
    shading::Cl = light.intensity * light.lightcolor;
    return 0;
}

constexpr t_rayshadertbl Distant{sizeof(DistantLight), distant_setparam, distant_shade, distant_vector};

// pointlight

struct PointLight {
    float intensity = 1;
    color lightcolor{1, 1, 1};
    point from{0, 0, 0};
    float k0 = 0;
    point resolution{16, 16, 16}; // kept with the light; no function of its own reads it
};

void point_setparam(void *block, ParamList &params)
{
    PointLight &light = *new (block) PointLight{};
    light.from = to_camera(light.from);
    read_params(params, "点光源のパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "intensity"))
            light.intensity = read_float(value);
        else if (param_is(name, "lightcolor"))
            light.lightcolor = read_color(value);
        else if (param_is(name, "from"))
            light.from = to_camera(read_point(value));
        else if (param_is(name, "k0"))
            light.k0 = read_float(value);
        else if (param_is(name, "resolution"))
            light.resolution = read_point(value);
    });
}

void point_vector(void *block, const point &surface)
{
    const PointLight &light = *static_cast<const PointLight *>(block);
    shading::L = light.from - surface;
    shading::Cl = light.intensity * light.lightcolor;
}

// Linear falloff: intensity / (distance + k0).
short point_shade(void *block)
{
    const PointLight &light = *static_cast<const PointLight *>(block);
    illuminate(light.from);
    const float d = falloff_distance(length(shading::L) + light.k0);
    shading::Cl = (light.intensity / d) * light.lightcolor;
    return 0;
}

constexpr t_rayshadertbl Point{sizeof(PointLight), point_setparam, point_shade, point_vector};

} // namespace

const t_rayshadertbl *ambientlight_shader() { return &Ambient; }
const t_rayshadertbl *distantlight_shader() { return &Distant; }
const t_rayshadertbl *pointlight_shader() { return &Point; }

} // namespace fotrel
