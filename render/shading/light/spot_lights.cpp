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
#include "render/shading/light/light_kinds.h"
#include "render/shading/light/light_params.h"
#include "render/shading/texture/map_binding.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

// spotlight

struct SpotLight {
    float intensity;
    color lightcolor;
    point from;
    float coneangle;
    float beamdistribution;
    float k0;
    point axis{};
    float cos_outer = 0; // cos(coneangle): the edge of the cone
    float cos_inner = 0; // cos(coneangle - conedeltaangle): full light inside
    point resolution;    // kept with the light; no function of its own reads it
};

// As given: points of the current space, angles in degrees.
struct SpotSettings {
    float intensity;
    color lightcolor;
    point from, to;
    float coneangle, conedeltaangle;
    float beamdistribution;
    float k0;
    point resolution;
};

constexpr ParamRow<SpotSettings> SpotRows[] = {
    intensity_row<SpotSettings>(1),
    lightcolor_row<SpotSettings>(),
    from_row<SpotSettings>({0, 0, 0}),
    to_row<SpotSettings>({0, 0, 1}),
    coneangle_row<SpotSettings>(),
    param<&SpotSettings::conedeltaangle>("conedeltaangle", 5),
    param<&SpotSettings::beamdistribution>("beamdistribution", 2),
    k0_row<SpotSettings>(),
    param<&SpotSettings::resolution>("resolution", {160, 160, 160}),
};

// A list cut short leaves the light without its axis and cone cosines.
void spot_setparam(void *block, ParamList &params)
{
    SpotSettings s;
    const bool complete = read_settings(params, "スポット光源のパラメータに誤りがある", SpotRows, s);
    SpotLight &light = *new (block) SpotLight{.intensity = s.intensity,
                                              .lightcolor = s.lightcolor,
                                              .from = to_camera(s.from),
                                              .coneangle = radians(s.coneangle),
                                              .beamdistribution = s.beamdistribution,
                                              .k0 = s.k0,
                                              .resolution = s.resolution};
    if (!complete)
        return;
    light.axis = normalize(to_camera(s.to) - light.from);
    light.cos_outer = std::cos(light.coneangle);
    light.cos_inner = std::cos(light.coneangle - radians(s.conedeltaangle));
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
    const float c = static_cast<float>(-dot(light.axis, shading::L) / double(d));
    const float edge = ::smoothstep(light.cos_outer, light.cos_inner, c, 1, 0);
    const float falloff = falloff_distance(double(d) + double(light.k0));
    const double power = std::pow(double(c), double(light.beamdistribution));
    const float k = static_cast<float>(double(edge) * power / double(falloff));
    shading::Cl = light.intensity * light.lightcolor * k;
    return 0;
}

constexpr t_rayshadertbl Spot{sizeof(SpotLight), spot_setparam, spot_shade, spot_vector};

// slideprojector

struct SlideProjector {
    float scale = 0;     // 1 / tan(fieldofview / 2)
    float coneangle = 0; // the half-angle that reaches the slide's corners
    point from;
    point axis{}, slide_x{}, slide_y{};
    const char *slidename; // the caller's string
    Map *map = nullptr;
    short swrap = 0, twrap = 0;
};

// As given. The default position and target are points of camera space already, so only the
// points the list gives are carried over from the current space: their rows note that they did.
struct SlideSettings {
    float fieldofview; // degrees
    point from, to;
    point up; // a direction: not carried into camera space
    const char *slidename;
    float depth;
    const char *swrap, *twrap;
    bool from_given, to_given;
};

// The row of a point of the current space that also notes that the list gave it.
template <point SlideSettings::*Point, bool SlideSettings::*Given>
constexpr ParamRow<SlideSettings> given_point(const char *name, const point &fallback)
{
    ParamRow<SlideSettings> row = param<Point>(name, fallback);
    row.store = [](SlideSettings &s, const void *value) {
        s.*Point = read_point(value);
        s.*Given = true;
    };
    return row;
}

constexpr ParamRow<SlideSettings> SlideRows[] = {
    param<&SlideSettings::fieldofview>("fieldofview", 5.625f),
    given_point<&SlideSettings::from, &SlideSettings::from_given>("from", {8, -4, 10}),
    given_point<&SlideSettings::to, &SlideSettings::to_given>("to", {0, 0, 0}),
    param<&SlideSettings::up>("up", {0, 1, 0}),
    param<&SlideSettings::slidename>("slidename", nullptr),
    param<&SlideSettings::depth>("depth", 0),
    param<&SlideSettings::swrap>("swrap", "clamp"),
    param<&SlideSettings::twrap>("twrap", "clamp"),
};

void slide_setparam(void *block, ParamList &params)
{
    const char *message = "ﾌﾟﾛｼﾞｪｸﾀ光源ﾊﾟﾗﾒｰﾀに誤りがある";
    SlideSettings s;
    set_defaults(SlideRows, s);
    s.from_given = s.to_given = false; // the defaults went in through the same rows
    const bool complete = read_params(params, message, SlideRows, s);
    SlideProjector &light =
        *new (block) SlideProjector{.from = s.from_given ? to_camera(s.from) : s.from, .slidename = s.slidename};
    if (!bind_shader_map(complete, light.slidename, message, {s.swrap, s.twrap, s.depth}, light.map, light.swrap,
                         light.twrap))
        return;

    // The slide's frame: x across the slide, y up it, both square to the axis.
    const point to = s.to_given ? to_camera(s.to) : s.to;
    light.axis = normalize(to - light.from);
    light.slide_x = cross(light.axis, s.up);
    light.slide_y = normalize(cross(light.axis, light.slide_x));
    light.slide_x = cross(light.slide_y, light.axis);
    const float fieldofview = radians(s.fieldofview);
    light.scale = static_cast<float>(1 / std::tan(double(fieldofview) / 2.0));
    light.coneangle = static_cast<float>(std::atan(std::sqrt(2.0) / double(light.scale)));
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
    const float s = static_cast<float>(0.5 + 0.5 * double(light.scale) * b / a);
    const float t = static_cast<float>(0.5 + 0.5 * double(light.scale) * c / a);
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
