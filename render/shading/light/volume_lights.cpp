// The volume lights: light scattered towards the eye inside a cone (spotvolume) or an elliptic
// cylinder (cylindervolume), added to the colour of every traced ray that crosses the volume;
// and spotbeam, the atmosphere shader that fades the ray with distance and then adds the
// spotvolume cone's light.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "fotrel/transform.h"
#include "render/core/vector_math.h"
#include "render/geometry/primitive_kinds.h"
#include "render/geometry/quadric.h"
#include "render/shading/light/light_kinds.h"
#include "render/shading/light/light_params.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace fotrel {
namespace {

struct VolumeLight {
    float intensity;
    color lightcolor;
    point from;
    point axis{};             // camera space, unit: the direction the light shines
    QuadricInstance volume{}; // camera space
    float mindistance;        // depth cue of spotbeam
    float maxdistance;
    color background;
};

// The rows of spotbeam's depth cue, which both volume lights read.
template <class Settings>
constexpr ParamRow<Settings> mindistance_row()
{
    return param<&Settings::mindistance>("mindistance", 0);
}
template <class Settings>
constexpr ParamRow<Settings> maxdistance_row()
{
    return param<&Settings::maxdistance>("maxdistance", 50);
}
template <class Settings>
constexpr ParamRow<Settings> background_row()
{
    return param<&Settings::background>("background", {0, 0, 0});
}

// The block of a light whose shape is still to be built: "from" as given, no axis.
template <class Settings>
VolumeLight *new_volume_light(void *block, const Settings &s)
{
    return new (block) VolumeLight{.intensity = s.intensity,
                                   .lightcolor = s.lightcolor,
                                   .from = s.from,
                                   .mindistance = s.mindistance,
                                   .maxdistance = s.maxdistance,
                                   .background = s.background};
}

// Builds the quadric of `kind` from the quadric parameters, under the current transformation.
void build_volume(VolumeLight &light, const t_rayprimitivetbl *kind, const point &centre, const point &radii,
                  float size)
{
    const RiParam quadric[] = {{"Sc", &centre}, {"Ss", &radii}, {"Sr", &size}, {nullptr, nullptr}};
    ParamList list(quadric);
    kind->create(&light.volume, list);
}

// The rows of a rotation that turns the z axis onto the unit direction d.
Matrix z_onto(const point &d)
{
    const point helper = std::fabs(d.x) < 0.9f ? point(1, 0, 0) : point(0, 1, 0);
    const point x = normalize(cross(helper, d));
    const point y = cross(d, x);
    return {{{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {d.x, d.y, d.z, 0}, {0, 0, 0, 1}}};
}

// spotvolume: the cone x^2/tan^2(a) + y^2/tan^2(a) - z^2 = 0 with its apex at "from" and its
// axis towards "to".
struct SpotVolumeSettings {
    float intensity;
    color lightcolor;
    point from, to;
    float coneangle; // degrees
    float mindistance, maxdistance;
    color background;
};

constexpr ParamRow<SpotVolumeSettings> SpotVolumeRows[] = {
    intensity_row<SpotVolumeSettings>(0.1f), lightcolor_row<SpotVolumeSettings>(),
    from_row<SpotVolumeSettings>({0, 0, 0}), to_row<SpotVolumeSettings>({0, 0, 1}),
    coneangle_row<SpotVolumeSettings>(),     mindistance_row<SpotVolumeSettings>(),
    maxdistance_row<SpotVolumeSettings>(),   background_row<SpotVolumeSettings>(),
};

void spotvolume_setparam(void *block, ParamList &params)
{
    SpotVolumeSettings s;
    const bool complete = read_settings(params, "スポットボリュームのパラメータに誤りがある", SpotVolumeRows, s);
    VolumeLight &light = *new_volume_light(block, s);
    if (!complete)
        return;

    const point direction = normalize(s.to - light.from);
    RiTransformBegin();
    RiTranslate(light.from.x, light.from.y, light.from.z);
    if (direction != point(0, 0, 0))
        RiConcatTransform(z_onto(direction));
    const float slope = static_cast<float>(std::tan(double(radians(s.coneangle))));
    build_volume(light, cone_kind(), {0, 0, -1}, {slope, slope, 1}, 1);
    RiTransformEnd();

    light.from = to_camera(light.from);
    light.axis = normalize(to_camera(s.to) - light.from);
}

// cylindervolume: ((x - Sc.x)/Ss.x)^2 + ((y - Sc.y)/Ss.y)^2 = Sr^2, unbounded along z, lit
// from "from" towards "Sc".
struct CylinderVolumeSettings {
    float intensity;
    color lightcolor;
    point from;
    point radii, centre;
    float size;
    float mindistance, maxdistance;
    color background;
};

constexpr ParamRow<CylinderVolumeSettings> CylinderVolumeRows[] = {
    intensity_row<CylinderVolumeSettings>(0.1f),   lightcolor_row<CylinderVolumeSettings>(),
    from_row<CylinderVolumeSettings>({0, 0, -1}),  param<&CylinderVolumeSettings::radii>("Ss", {1, 1, 1}),
    param<&CylinderVolumeSettings::size>("Sr", 1), param<&CylinderVolumeSettings::centre>("Sc", {0, 0, 0}),
    mindistance_row<CylinderVolumeSettings>(),     maxdistance_row<CylinderVolumeSettings>(),
    background_row<CylinderVolumeSettings>(),
};

void cylindervolume_setparam(void *block, ParamList &params)
{
    CylinderVolumeSettings s;
    const bool complete = read_settings(params, "cylinderボリュームのパラメータに誤りがある", CylinderVolumeRows, s);
    VolumeLight &light = *new_volume_light(block, s);
    if (!complete)
        return;

    build_volume(light, cylinder_kind(), s.centre, s.radii, s.size);
    light.from = to_camera(light.from);
    light.axis = normalize(to_camera(s.centre) - light.from);
}

// The light the ray E + t I gathers inside the volume before it reaches its hit distance (the
// shared HitEntry slot): the length inside the volume, falling off with the square of the
// distance of the entry point from the light. The hit distances are left as they were.
void scatter(const VolumeLight &light, const t_rayprimitivetbl *kind)
{
    using namespace shading;
    const float hit = HitEntry, hit_exit = HitExit;
    const short crossed = kind->intersect(&light.volume);
    const float entry = HitEntry, exit = HitExit;
    HitEntry = hit;
    HitExit = hit_exit;
    if (!crossed || exit < 0 || entry > hit)
        return;
    const float start = std::max(entry, 0.0f);
    const point D = E + start * I - light.from;
    if (dot(light.axis, D) < double(SurfaceEpsilon)) // the volume starts behind the light
        return;
    const float inside = std::min(hit, exit) - start;
    Ci += light.intensity * light.lightcolor * static_cast<float>(double(inside) / dot(D, D));
}

short spotvolume_shade(void *block)
{
    scatter(*static_cast<const VolumeLight *>(block), cone_kind());
    return 0;
}

short cylindervolume_shade(void *block)
{
    scatter(*static_cast<const VolumeLight *>(block), cylinder_kind());
    return 0;
}

// The depth cue towards the background between the two distances, then the cone's light.
short spotbeam_shade(void *block)
{
    const VolumeLight &light = *static_cast<const VolumeLight *>(block);
    const float range = light.maxdistance - light.mindistance;
    const float f = range != 0 ? ::clamp((::depth(shading::P) - light.mindistance) / range, 0, 1) : 1;
    shading::Ci = ::mix(shading::Ci, light.background, f);
    scatter(light, cone_kind());
    return 0;
}

constexpr t_rayshadertbl SpotVolume{sizeof(VolumeLight), spotvolume_setparam, spotvolume_shade, nullptr};
constexpr t_rayshadertbl CylinderVolume{sizeof(VolumeLight), cylindervolume_setparam, cylindervolume_shade, nullptr};
constexpr t_rayshadertbl SpotBeam{sizeof(VolumeLight), spotvolume_setparam, spotbeam_shade, nullptr};

} // namespace

const t_rayshadertbl *spotvolume_shader() { return &SpotVolume; }
const t_rayshadertbl *cylindervolume_shader() { return &CylinderVolume; }
const t_rayshadertbl *spotbeam_shader() { return &SpotBeam; }

} // namespace fotrel
