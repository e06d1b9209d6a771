// The lighting iterator: one contribution per call from the hit object's own group chain —
// direct light through its light groups (with shadow rays), reflected, refracted and diffuse
// light through secondary rays — and the light-shader helpers illuminate and solar.
#include "fotrel/lighting.h"

#include "fotrel/shader.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/shading/random.h"
#include "render/trace/ray_level.h"
#include "render/trace/trace_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

constexpr double HalfPi = std::numbers::pi / 2;

bool all_below(const color &c, float limit) { return c.r < limit && c.g < limit && c.b < limit; }
bool opaque(const color &o) { return o.r > 0.99f && o.g > 0.99f && o.b > 0.99f; }
bool transparent(const color &o) { return o.r < 0.01f && o.g < 0.01f && o.b < 0.01f; }

// Whether the direction d lies within `angle` of the axis (only tested below a right angle).
bool inside_cone(const point &d, const point &axis, float angle)
{
    const point a = normalize(axis);
    const double along = dot(d, a);
    if (along <= SurfaceEpsilonDouble)
        return false;
    if (double(angle) >= HalfPi)
        return true;
    const double off_axis = length(d - static_cast<float>(along) * a);
    return off_axis <= double(std::tan(angle)) * along;
}

void run_shader(const t_rayshader *shader)
{
    if (!shader || !shader->table || !shader->table->shade)
        return;
    shading::CurrentLight = shader;
    shader->table->shade(shader->param);
}

short run_light(t_raylight &light)
{
    shading::CurrentLight = &light;
    return light.table->shade ? light.table->shade(light.param) : 0;
}

// The coordinate in -1..1 across the sampling square of a point `jitter` into cell `cell` of `n`.
float square_coordinate(int cell, float jitter, int n)
{
    return 2 * (static_cast<float>(cell) + jitter) / static_cast<float>(n) - 1;
}

// The sampling square of a level with distributed sampling: a new frame around d when the
// counter is at 0; then the direction of the next sample.
point sample_direction(SampleRecord &record, const Radiosity &radiosity, const point &d)
{
    const int n = record.per_side;
    if (record.counter == 0) {
        Random &random = random_generator();
        const auto unit = [&random] { return static_cast<float>(random.next()) / 32767.0f; };
        point u;
        do {
            const point r{unit(), unit(), unit()};
            u = cross(d, r);
        } while (length(u) == 0);
        record.u = normalize(u);
        record.v = cross(d, record.u);
    }
    const int i = record.counter / n, j = record.counter % n;
    const float a = ::noise(0.0f), b = ::noise(0.0f);
    const point direction =
        radiosity.value * d + square_coordinate(i, a, n) * record.u + square_coordinate(j, b, n) * record.v;
    if (++record.counter >= n * n)
        record.counter = 0;
    return normalize(direction);
}

// Prepares the sample record of the next level for a group with a radiosity record.
SampleRecord *sampling(const SceneGroup &group)
{
    if (!group.radiosity)
        return nullptr;
    const int level = std::clamp<int>(shading::RayDepth + 1, 1, SampleLevels);
    SampleRecord &record = trace_context().samples[level];
    if (record.counter == 0) {
        record.per_side = static_cast<short>(std::max(1, group.radiosity->mode >> (level - 1)));
        record.weight = 1.0f / (record.per_side * record.per_side);
    }
    return &record;
}

enum class RayKind { Reflection, Refraction, Diffuse };

// A reflected, refracted or diffuse ray into `group`: L and Cl receive what it brings back;
// everything else of the caller's shading is as it was.
void secondary_ray(const SceneGroup &group, RayKind kind, GraphicsState &attributes)
{
    using namespace shading;
    const float near = render_context().options.near_clip;
    point brought_l;
    color brought_cl;
    {
        RayLevel level;
        if (!level.entered())
            return;
        const point saved_p = P;
        const point incoming = I;
        const t_rayshader *reduce = kind == RayKind::Reflection   ? attributes.reduce_reflect
                                    : kind == RayKind::Refraction ? attributes.reduce_refract
                                                                  : attributes.reduce_diffuse;
        // Direction and origin.
        point direction;
        if (kind == RayKind::Diffuse) {
            direction = N;
        } else if (kind == RayKind::Refraction) {
            direction = ::refract(incoming, N, eta);
            if (direction == point(0, 0, 0)) // total internal reflection: mirror it
                direction = ::reflect(incoming, N);
        } else {
            direction = ::reflect(incoming, N);
        }
        const bool mirrored =
            kind == RayKind::Reflection || (kind == RayKind::Refraction && direction == ::reflect(incoming, N));
        SampleRecord *samples = sampling(group);
        if (samples)
            direction = sample_direction(*samples, *group.radiosity, direction);
        I = normalize(direction);
        if (mirrored) {
            CurrentIOR = ior_stack().below_top(); // the ray stays in the medium it came from
            E = P - near * incoming;
        } else {
            E = P + near * I;
        }

        short hit;
        {
            DeeperRay deeper(attributes);
            hit = trace(const_cast<SceneGroup *>(&group), RAY_GENERAL);
        }

        L = P - saved_p;
        if (hit) {
            if (kind == RayKind::Diffuse) {
                const float cosine = static_cast<float>(std::max(0.0, -dot(normalize(L), N)));
                run_shader(reduce);
                Cl *= cosine;
            } else {
                run_shader(reduce);
            }
            if (!reduce)
                Cl = Ci;
        } else {
            Cl = Ci;
        }
        if (samples)
            Cl *= samples->weight;
        brought_l = L;
        brought_cl = Cl;
    }
    L = brought_l;
    Cl = brought_cl;
}

// At the depth limit a refraction is not traced: the surfaces the ray already found beyond the
// hit are composited front to back (when the hit was made, see nearest_hit).
void composite_beyond()
{
    using namespace shading;
    const int level = std::clamp(shading_stack().level, 0, ShadingStackDepth);
    Cl = trace_context().beyond[level];
    L = I;
}

// The shadow ray of a light group over the distance |L|: the light's shader runs again when the
// point is lit, and its result (more samples to come or not) replaces the first one in `more`;
// an occluder's reduce-shadow shader attenuates Cl otherwise.
void shadow_ray(const SceneGroup &group, t_raylight &light, GraphicsState &attributes, bool &more)
{
    using namespace shading;
    if (!group.instances || RayDepth >= group.depth)
        return;
    const float near = render_context().options.near_clip;
    const float distance = static_cast<float>(length(L));
    const color light_colour = Cl;
    const point light_vector = L;
    bool lit;
    point towards;
    color attenuated;
    {
        RayLevel level;
        if (!level.entered())
            return;
        const point saved_p = P;
        I = normalize(L);
        E = P + near * I;
        short hit;
        {
            DeeperRay deeper(attributes);
            hit = trace(const_cast<SceneGroup *>(&group), RAY_GENERAL);
        }
        lit = !hit || HitEntry >= distance;
        if (!lit) {
            // In shadow: the attenuation sees what the shadow ray found (the occluder's Ci and
            // Oi) before the surface's own state comes back.
            L = P - saved_p;
            Cl = light_colour;
            run_shader(attributes.reduce_shadow);
            attenuated = Cl;
            towards = L;
        }
    }
    if (lit) {
        L = light_vector;
        Cl = light_colour;
        more = run_light(light) != 0;
    } else {
        Cl = attenuated;
        L = towards;
    }
}

short next_contribution(const point &p, const point *axis, float angle)
{
    using namespace shading;
    const RenderContext &render = render_context();
    if (render.global_ray_depth < RayDepth)
        return ILLUMINANCE_DONE;
    TraceContext &context = trace_context();
    const SceneGroup *group = context.current_group;
    GraphicsState *attributes = context.group_attributes;
    if (!group || !attributes)
        return ILLUMINANCE_DONE;
    if (context.generation != render.generation) { // a new scene: forget the old one's places
        context.cursors.clear();
        context.numbered_cursors.clear();
        for (const SceneGroup *numbered : render.numbered_groups)
            context.numbered_cursors.push_back(numbered->chain);
        for (SampleRecord &record : context.samples)
            record = SampleRecord{};
        context.generation = render.generation;
    }
    const auto numbered = static_cast<std::size_t>(group->cursor_index);
    SceneGroup *&cursor = numbered > 0 && numbered <= context.numbered_cursors.size()
                              ? context.numbered_cursors[numbered - 1]
                              : context.cursors.try_emplace(group, group->chain).first->second;
    const t_rayshader *running = CurrentLight;

    for (;;) {
        SceneGroup *sub = cursor;
        if (!sub) {
            cursor = group->chain;
            CurrentLight = running;
            return ILLUMINANCE_DONE;
        }
        Cl = {0, 0, 0};
        short result = ILLUMINANCE_DONE;
        bool stay = false;
        switch (sub->kind) {
        case GROUP_LIGHT: {
            t_raylight *light = sub->light;
            if (!light || !light->table || !light->table->lightvector || light->on == 0)
                break;
            light->table->lightvector(light->param, p);
            if (all_below(Cl, SurfaceEpsilon))
                break;
            const double facing = dot(N, L);
            if (opaque(Oi) ? facing < SurfaceEpsilonDouble : transparent(Oi) ? facing > -SurfaceEpsilonDouble : false)
                break;
            if (axis && !inside_cone(L, *axis, angle))
                break;
            stay = run_light(*light) != 0;
            if (all_below(Cl, 5e-5f) && Cl == color())
                break;
            shadow_ray(*sub, *light, *attributes, stay);
            run_shader(attributes->exterior);
            result = ILLUMINANCE_LIGHT;
            break;
        }
        case GROUP_DIFFUSE:
            if (sub->depth >= RayDepth + 1) {
                secondary_ray(*sub, RayKind::Diffuse, *attributes);
                result = ILLUMINANCE_DIFFUSE;
            }
            break;
        case GROUP_REFRACT:
            if (!opaque(Oi)) {
                if (sub->depth < RayDepth)
                    composite_beyond();
                else
                    secondary_ray(*sub, RayKind::Refraction, *attributes);
                result = ILLUMINANCE_MIRROR;
            }
            break;
        case GROUP_REFLECT:
            if (sub->depth >= RayDepth + 1) {
                secondary_ray(*sub, RayKind::Reflection, *attributes);
                result = ILLUMINANCE_MIRROR;
            }
            break;
        default: break;
        }
        const bool sampling_more = sub->radiosity && sub->kind != GROUP_LIGHT &&
                                   context.samples[std::clamp<int>(RayDepth + 1, 1, SampleLevels)].counter != 0;
        if (!(stay || (result != ILLUMINANCE_DONE && sampling_more)))
            cursor = sub->next;
        if (result != ILLUMINANCE_DONE) {
            CurrentLight = running;
            return result;
        }
    }
}

} // namespace
} // namespace fotrel

short _illuminance(const point &P, const point &axis, float angle)
{
    return fotrel::next_contribution(P, &axis, angle);
}

short _illuminance(const point &P) { return fotrel::next_contribution(P, nullptr, 0); }

short illuminate(const point &from)
{
    shading::L = from - shading::P;
    return 1;
}

short illuminate(const point &from, const point &axis, float angle)
{
    shading::L = from - shading::P;
    return fotrel::inside_cone(-shading::L, axis, angle) ? 1 : 0;
}

short solar() { return 1; }

short solar(const point &axis, float angle) { return fotrel::inside_cone(-shading::L, axis, angle) ? 1 : 0; }
