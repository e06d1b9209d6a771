// The lights with extent: linelight (a segment) and planelight (a parallelogram). Each sample
// of the illuminance loop takes one jittered point of a regular grid over the light; shade
// asks for the next sample until the grid is done. The counter is the shading context's
// LightSample, which every traced ray starts at 0.
#include "fotrel/lighting.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/vector_math.h"
#include "render/geometry/param_reader.h"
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
    short taken; // the counter after this sample
};
constinit thread_local AreaSample area_samples[shading::ShadingStackDepth + 1];

AreaSample &current_sample()
{
    return area_samples[std::clamp<int>(shading::RayDepth, 0, shading::ShadingStackDepth)];
}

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
    float intensity = 1;
    color lightcolor{1, 1, 1};
    point sample;           // unused: the current sample is kept per thread
    point first{-1, 0, 0};  // "left", then the centre of the first cell
    point step{1, 0, 0};    // "right", then the length of one cell
    point direction;
    float k0 = 0;
    short resolution = 4;
};

void line_setparam(void *block, ParamList &params)
{
    LineLight &light = *new (block) LineLight{};
    light.first = to_camera(light.first);
    light.step = to_camera(light.step);
    const bool complete = read_params(params, "線光源のパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "intensity"))
            light.intensity = read_float(value);
        else if (param_is(name, "lightcolor"))
            light.lightcolor = read_color(value);
        else if (param_is(name, "left"))
            light.first = to_camera(read_point(value));
        else if (param_is(name, "right"))
            light.step = to_camera(read_point(value));
        else if (param_is(name, "k0"))
            light.k0 = read_float(value);
        else if (param_is(name, "resolution"))
            light.resolution = sample_count(read_float(value), LineSampleLimit);
    });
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
    take_sample(light.first + (k + ::noise(1) - 0.5f) * light.step, surface, light.intensity * light.lightcolor);
}

// The sample's share of the light, strongest seen across the segment, with linear falloff.
short line_shade(void *block)
{
    const LineLight &light = *static_cast<const LineLight *>(block);
    illuminate(current_sample().position);
    const point &L = shading::L;
    const float d = falloff_distance(length(L) + light.k0);
    const float c = static_cast<float>(1 - std::fabs(dot(light.direction, normalize(L))));
    shading::Cl = light.intensity * light.lightcolor * (c / (light.resolution * d));
    return more_samples(light.resolution);
}

constexpr t_rayshadertbl Line{sizeof(LineLight), line_setparam, line_shade, line_vector};

// planelight

// The largest number of samples per side whose square fits the 16-bit sample counter.
constexpr int PlaneSampleLimit = 181;

struct PlaneLight {
    float intensity = 1;
    color lightcolor{1, 1, 1};
    point sample;            // unused: the current sample is kept per thread
    point first{-1, 0, -1};  // "origin", then the centre of the first cell
    point x_step{1, 0, -1};  // "x", then one cell along x
    point y_step{-1, 0, 1};  // "y", then one cell along y
    point normal;
    float k0 = 0;
    short resolution = 2;
};

void plane_setparam(void *block, ParamList &params)
{
    PlaneLight &light = *new (block) PlaneLight{};
    light.first = to_camera(light.first);
    light.x_step = to_camera(light.x_step);
    light.y_step = to_camera(light.y_step);
    const bool complete = read_params(params, "面光源のパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "intensity"))
            light.intensity = read_float(value);
        else if (param_is(name, "lightcolor"))
            light.lightcolor = read_color(value);
        else if (param_is(name, "origin"))
            light.first = to_camera(read_point(value));
        else if (param_is(name, "x"))
            light.x_step = to_camera(read_point(value));
        else if (param_is(name, "y"))
            light.y_step = to_camera(read_point(value));
        else if (param_is(name, "k0"))
            light.k0 = read_float(value);
        else if (param_is(name, "resolution"))
            light.resolution = sample_count(read_float(value), PlaneSampleLimit);
    });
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
    take_sample(light.first + (row + a - 0.5f) * light.x_step + (column + b - 0.5f) * light.y_step, surface,
                light.intensity * light.lightcolor);
}

// The sample's share of the light, strongest seen face on, with linear falloff.
short plane_shade(void *block)
{
    const PlaneLight &light = *static_cast<const PlaneLight *>(block);
    illuminate(current_sample().position);
    const point &L = shading::L;
    const int samples = light.resolution * light.resolution;
    const float d = falloff_distance(length(L) + light.k0);
    const float c = static_cast<float>(std::fabs(dot(light.normal, normalize(L))));
    shading::Cl = light.intensity * light.lightcolor * (c / (samples * d));
    return more_samples(samples);
}

constexpr t_rayshadertbl Plane{sizeof(PlaneLight), plane_setparam, plane_shade, plane_vector};

} // namespace

const t_rayshadertbl *linelight_shader() { return &Line; }
const t_rayshadertbl *planelight_shader() { return &Plane; }

} // namespace fotrel
