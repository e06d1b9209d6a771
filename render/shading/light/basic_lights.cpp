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
#include "render/shading/light/light_kinds.h"
#include "render/shading/light/light_params.h"

#include <new>

namespace fotrel {
namespace {

// ambientlight

struct AmbientLight {
    float intensity;
    color lightcolor;
};

constexpr ParamRow<AmbientLight> AmbientRows[] = {
    intensity_row<AmbientLight>(0.1f),
    lightcolor_row<AmbientLight>(),
};

void ambient_setparam(void *block, ParamList &params)
{
    read_settings(params, "周囲光源のパラメータに誤りがある", AmbientRows, *new (block) AmbientLight{});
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
    float intensity;
    color lightcolor;
    point from, to;
};

constexpr ParamRow<DistantLight> DistantRows[] = {
    intensity_row<DistantLight>(1),
    lightcolor_row<DistantLight>(),
    from_row<DistantLight>({0, 0, 0}),
    to_row<DistantLight>({0, 0, 1}),
};

// Far enough that a shadow ray towards the light is effectively unbounded.
constexpr float DistantLength = 8e37f;

// The points, given or not, go to camera space, also when the list was cut short.
void distant_setparam(void *block, ParamList &params)
{
    DistantLight &light = *new (block) DistantLight{};
    read_settings(params, "平行光源のパラメータに誤りがある", DistantRows, light);
    light.from = to_camera(light.from);
    light.to = to_camera(light.to);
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
    float intensity;
    color lightcolor;
    point from;
    float k0;
    point resolution; // kept with the light; no function of its own reads it
};

constexpr ParamRow<PointLight> PointRows[] = {
    intensity_row<PointLight>(1),
    lightcolor_row<PointLight>(),
    from_row<PointLight>({0, 0, 0}),
    k0_row<PointLight>(),
    param<&PointLight::resolution>("resolution", {16, 16, 16}),
};

void point_setparam(void *block, ParamList &params)
{
    PointLight &light = *new (block) PointLight{};
    read_settings(params, "点光源のパラメータに誤りがある", PointRows, light);
    light.from = to_camera(light.from);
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
    const float d = falloff_distance(length(shading::L) + double(light.k0));
    shading::Cl = (light.intensity / d) * light.lightcolor;
    return 0;
}

constexpr t_rayshadertbl Point{sizeof(PointLight), point_setparam, point_shade, point_vector};

} // namespace

const t_rayshadertbl *ambientlight_shader() { return &Ambient; }
const t_rayshadertbl *distantlight_shader() { return &Distant; }
const t_rayshadertbl *pointlight_shader() { return &Point; }

} // namespace fotrel
