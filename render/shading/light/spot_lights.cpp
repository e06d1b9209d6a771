// Their light vector functions leave the colour before the cone and the falloff in Cl, for the
// illuminance loop to pass over black lights (see basic_lights.cpp).
//
// The lights that shine into a cone: spotlight (a soft-edged cone that falls off with the
// distance) and slideprojector (projects a slide read through the map library).
#include "fotrel/lighting.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "mipmap/mipmap.h"
#include "render/core/vector_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/light/light_kinds.h"
#include "render/shading/light/light_params.h"
#include "render/shading/texture/map_binding.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

// spotlight

struct SpotLight {
    float intensity = 1;
    color lightcolor{1, 1, 1};
    point from{0, 0, 0};
    float coneangle = radians(30);
    float beamdistribution = 2;
    float k0 = 0;
    point axis;
    float cos_outer; // cos(coneangle): the edge of the cone
    float cos_inner; // cos(coneangle - conedeltaangle): full light inside
    point resolution{160, 160, 160}; // kept with the light; no function of its own reads it
};

void spot_setparam(void *block, ParamList &params)
{
    SpotLight &light = *new (block) SpotLight{};
    point to = to_camera({0, 0, 1});
    float delta = radians(5);
    light.from = to_camera(light.from);
    const bool complete = read_params(params, "スポット光源のパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "intensity"))
            light.intensity = read_float(value);
        else if (param_is(name, "lightcolor"))
            light.lightcolor = read_color(value);
        else if (param_is(name, "from"))
            light.from = to_camera(read_point(value));
        else if (param_is(name, "to"))
            to = to_camera(read_point(value));
        else if (param_is(name, "coneangle"))
            light.coneangle = radians(read_float(value));
        else if (param_is(name, "conedeltaangle"))
            delta = radians(read_float(value));
        else if (param_is(name, "beamdistribution"))
            light.beamdistribution = read_float(value);
        else if (param_is(name, "k0"))
            light.k0 = read_float(value);
        else if (param_is(name, "resolution"))
            light.resolution = read_point(value);
    });
    if (!complete)
        return;
    light.axis = normalize(to - light.from);
    light.cos_outer = std::cos(light.coneangle);
    light.cos_inner = std::cos(light.coneangle - delta);
}

void spot_vector(void *block, const point &surface)
{
    const SpotLight &light = *static_cast<const SpotLight *>(block);
    shading::L = light.from - surface;
    shading::Cl = light.intensity * light.lightcolor;
}

// Full light inside the inner cone, a smooth edge out to the cone angle, the beam
// distribution's power of the cosine off the axis, and linear falloff.
short spot_shade(void *block)
{
    const SpotLight &light = *static_cast<const SpotLight *>(block);
    if (!illuminate(light.from, light.axis, light.coneangle)) {
        shading::Cl = {0, 0, 0};
        return 0;
    }
    const float d = falloff_distance(length(shading::L));
    const float c = static_cast<float>(-dot(light.axis, shading::L) / d);
    const float edge = ::smoothstep(light.cos_outer, light.cos_inner, c, 1, 0);
    const float falloff = falloff_distance(double(d) + light.k0);
    const float k = static_cast<float>(edge * std::pow(double(c), double(light.beamdistribution)) / falloff);
    shading::Cl = light.intensity * light.lightcolor * k;
    return 0;
}

constexpr t_rayshadertbl Spot{sizeof(SpotLight), spot_setparam, spot_shade, spot_vector};

// slideprojector

struct SlideProjector {
    float scale;      // 1 / tan(fieldofview / 2)
    float coneangle;  // the half-angle that reaches the slide's corners
    point from{8, -4, 10};
    point axis;
    point slide_x;
    point slide_y;
    const char *slidename = nullptr; // the caller's string
    Map *map = nullptr;
    short swrap, twrap;
};

void slide_setparam(void *block, ParamList &params)
{
    SlideProjector &light = *new (block) SlideProjector{};
    float fieldofview = radians(5.625f);
    point to{0, 0, 0};
    point up{0, 1, 0}; // a direction: not carried into camera space
    float depth = 0;
    const char *swrap = "clamp", *twrap = "clamp";
    const char *message = "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある";
    const bool complete = read_params(params, message, [&](const char *name, const void *value) {
        if (param_is(name, "fieldofview"))
            fieldofview = radians(read_float(value));
        else if (param_is(name, "from"))
            light.from = to_camera(read_point(value));
        else if (param_is(name, "to"))
            to = to_camera(read_point(value));
        else if (param_is(name, "up"))
            up = read_point(value);
        else if (param_is(name, "slidename"))
            light.slidename = read_string(value);
        else if (param_is(name, "depth"))
            depth = read_float(value);
        else if (param_is(name, "swrap"))
            swrap = read_string(value);
        else if (param_is(name, "twrap"))
            twrap = read_string(value);
    });
    if (!complete)
        return;
    if (!light.slidename) {
        RiErrorPrint(0, 0, message);
        return;
    }
    light.swrap = wrap_code(swrap);
    light.twrap = wrap_code(twrap);
    light.map = open_shader_map(light.slidename, depth);

    // The slide's frame: x across the slide, y up it, both square to the axis.
    light.axis = normalize(to - light.from);
    light.slide_x = cross(light.axis, up);
    light.slide_y = normalize(cross(light.axis, light.slide_x));
    light.slide_x = cross(light.slide_y, light.axis);
    light.scale = static_cast<float>(1 / std::tan(fieldofview / 2.0));
    light.coneangle = static_cast<float>(std::atan(std::sqrt(2.0) / light.scale));
}

// Without a slide the projector is black.
void slide_vector(void *block, const point &surface)
{
    const SlideProjector &light = *static_cast<const SlideProjector *>(block);
    shading::L = light.from - surface;
    shading::Cl = light.map ? color(1, 1, 1) : color(0, 0, 0);
}

// The slide's colour where the ray from the projector through the point crosses it; no
// intensity factor.
short slide_shade(void *block)
{
    const SlideProjector &light = *static_cast<const SlideProjector *>(block);
    shading::Cl = {0, 0, 0};
    if (!illuminate(light.from, light.axis, light.coneangle) || !light.map)
        return 0;
    const point &L = shading::L;
    const double a = dot(light.axis, L), b = dot(light.slide_x, L), c = dot(light.slide_y, L);
    const float s = static_cast<float>(0.5 + 0.5 * light.scale * b / a);
    const float t = static_cast<float>(0.5 + 0.5 * light.scale * c / a);
    const color base{0, 0, 0};
    light.map->MapSetMode(0, light.swrap, light.twrap);
    shading::Cl = light.map->MapLookup(s, t, &base);
    return 0;
}

constexpr t_rayshadertbl Slide{sizeof(SlideProjector), slide_setparam, slide_shade, slide_vector};

} // namespace

const t_rayshadertbl *spotlight_shader() { return &Spot; }
const t_rayshadertbl *slideprojector_shader() { return &Slide; }

} // namespace fotrel
