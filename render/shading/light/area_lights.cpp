// The lights with extent: linelight (a segment) and planelight (a parallelogram). Each sample
// of the illuminance loop takes one jittered point of a regular grid over the light; shade
// asks for the next sample until the grid is done. The counter is the shading context's
// LightSample, which every traced ray starts at 0.
#include "fotrel/lighting.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/vector_math.h"
#include "render/shading/light/light_kinds.h"
#include "render/shading/light/light_params.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace fotrel {
namespace {

// The sample that a light-vector call chose, for the shade call that follows it. It is kept
// per thread and per ray level, because the shadow ray traced between the two calls may shade
// surfaces lit by area lights one level deeper.
struct AreaSample {
    point position;
    short taken = 0; // the counter after this sample
};
constinit thread_local AreaSample area_samples[shading::ShadingStackDepth + 1];

AreaSample &current_sample() { return area_samples[std::clamp<int>(shading::RayDepth, 0, shading::ShadingStackDepth)]; }

// The next sample position; advances the counter. Cl is the light's colour before any falloff,
// for the illuminance loop to pass over black lights.
void take_sample(const point &position, const point &surface, const color &unattenuated)
{
    shading::Cl = unattenuated;
    AreaSample &sample = current_sample();
    sample.position = position;
    sample.taken = ++shading::LightSample;
    shading::L = position - surface;
}

// 1 while samples are left; after the last one the counter starts again at 0.
short more_samples(int total)
{
    if (current_sample().taken < total)
        return 1;
    shading::LightSample = 0;
    return 0;
}

int cell(int counter, int cells) { return ((counter % cells) + cells) % cells; }

// linelight

// The largest sample count whose counter fits the 16-bit sample counter.
constexpr int LineSampleLimit = 32767;

struct LineLight {
    float intensity;
    color lightcolor;
    point sample{}; // unused: the current sample is kept per thread
    point first;    // "left", then the centre of the first cell
    point step;     // "right", then the length of one cell
    point direction{};
    float k0;
    short resolution;
};

// As given: the ends in the current space, the resolution a float.
struct LineSettings {
    float intensity;
    color lightcolor;
    point left, right;
    float k0;
    float resolution;
};

constexpr ParamRow<LineSettings> LineRows[] = {
    intensity_row<LineSettings>(1),
    lightcolor_row<LineSettings>(),
    param<&LineSettings::left>("left", {-1, 0, 0}),
    param<&LineSettings::right>("right", {1, 0, 0}),
    k0_row<LineSettings>(),
    param<&LineSettings::resolution>("resolution", 4),
};

// A list cut short leaves the ends in the sample slots, in camera space, and no direction.
void line_setparam(void *block, ParamList &params)
{
    LineSettings s;
    const bool complete = read_settings(params, "線光源のパラメータに誤りがある", LineRows, s);
    LineLight &light = *new (block) LineLight{.intensity = s.intensity,
                                              .lightcolor = s.lightcolor,
                                              .first = to_camera(s.left),
                                              .step = to_camera(s.right),
                                              .k0 = s.k0,
                                              .resolution = sample_count(s.resolution, LineSampleLimit)};
    if (!complete)
        return;
    const point left = light.first, span = light.step - left;
    light.direction = normalize(span);
    light.step = span / light.resolution;
    light.first = left + 0.5f * light.step;
}

void line_vector(void *block, const point &surface)
{
    const LineLight &light = *static_cast<const LineLight *>(block);
    const int k = cell(shading::LightSample, light.resolution);
    take_sample(light.first + (static_cast<float>(k) + ::noise(1) - 0.5f) * light.step, surface,
                light.intensity * light.lightcolor);
}

// The sample's share of the light, strongest seen across the segment, with linear falloff.
short line_shade(void *block)
{
    const LineLight &light = *static_cast<const LineLight *>(block);
    illuminate(current_sample().position);
    const point &L = shading::L;
    const double distance = length(L);
    const float d = falloff_distance(distance + double(light.k0));
    const float c = static_cast<float>(1 - std::fabs(dot(light.direction, normalize(L, distance))));
    shading::Cl = light.intensity * light.lightcolor * (c / (light.resolution * d));
    return more_samples(light.resolution);
}

constexpr t_rayshadertbl Line{sizeof(LineLight), line_setparam, line_shade, line_vector};

// planelight

// The largest number of samples per side whose square fits the 16-bit sample counter.
constexpr int PlaneSampleLimit = 181;

struct PlaneLight {
    float intensity;
    color lightcolor;
    point sample{}; // unused: the current sample is kept per thread
    point first;    // "origin", then the centre of the first cell
    point x_step;   // "x", then one cell along x
    point y_step;   // "y", then one cell along y
    point normal{};
    float k0;
    short resolution;
};

// As given: the corners in the current space, the resolution a float.
struct PlaneSettings {
    float intensity;
    color lightcolor;
    point origin, x, y;
    float k0;
    float resolution;
};

constexpr ParamRow<PlaneSettings> PlaneRows[] = {
    intensity_row<PlaneSettings>(1),
    lightcolor_row<PlaneSettings>(),
    param<&PlaneSettings::origin>("origin", {-1, 0, -1}),
    param<&PlaneSettings::x>("x", {1, 0, -1}),
    param<&PlaneSettings::y>("y", {-1, 0, 1}),
    k0_row<PlaneSettings>(),
    param<&PlaneSettings::resolution>("resolution", 2),
};

// A list cut short leaves the corners in the sample slots, in camera space, and no normal.
void plane_setparam(void *block, ParamList &params)
{
    PlaneSettings s;
    const bool complete = read_settings(params, "面光源のパラメータに誤りがある", PlaneRows, s);
    PlaneLight &light = *new (block) PlaneLight{.intensity = s.intensity,
                                                .lightcolor = s.lightcolor,
                                                .first = to_camera(s.origin),
                                                .x_step = to_camera(s.x),
                                                .y_step = to_camera(s.y),
                                                .k0 = s.k0,
                                                .resolution = sample_count(s.resolution, PlaneSampleLimit)};
    if (!complete)
        return;
    const point origin = light.first;
    light.x_step = (light.x_step - origin) / light.resolution;
    light.y_step = (light.y_step - origin) / light.resolution;
    light.first = origin + 0.5f * (light.x_step + light.y_step);
    light.normal = cross(normalize(light.x_step), normalize(light.y_step));
}

void plane_vector(void *block, const point &surface)
{
    const PlaneLight &light = *static_cast<const PlaneLight *>(block);
    const int counter = shading::LightSample;
    const int row = counter / light.resolution, column = cell(counter, light.resolution);
    const float a = ::noise(1), b = ::noise(1);
    take_sample(light.first + (static_cast<float>(row) + a - 0.5f) * light.x_step +
                    (static_cast<float>(column) + b - 0.5f) * light.y_step,
                surface, light.intensity * light.lightcolor);
}

// The sample's share of the light, strongest seen face on, with linear falloff.
short plane_shade(void *block)
{
    const PlaneLight &light = *static_cast<const PlaneLight *>(block);
    illuminate(current_sample().position);
    const point &L = shading::L;
    const int samples = light.resolution * light.resolution;
    const double distance = length(L);
    const float d = falloff_distance(distance + double(light.k0));
    const float c = static_cast<float>(std::fabs(dot(light.normal, normalize(L, distance))));
    shading::Cl = light.intensity * light.lightcolor * (c / (static_cast<float>(samples) * d));
    return more_samples(samples);
}

constexpr t_rayshadertbl Plane{sizeof(PlaneLight), plane_setparam, plane_shade, plane_vector};

} // namespace

const t_rayshadertbl *linelight_shader() { return &Line; }
const t_rayshadertbl *planelight_shader() { return &Plane; }

} // namespace fotrel
