// Tracing one ray through a group: the nearest boundary among the group's instances, then the
// hit's shading in a fixed order of shader calls, or the background.
#include "fotrel/primitive.h"
#include "fotrel/reflectance.h"
#include "fotrel/shading.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/shading/lights.h"
#include "render/trace/group_accel.h"
#include "render/trace/ray_counts.h"
#include "render/trace/texture_coordinates.h"
#include "render/trace/trace_context.h"

#include <algorithm>

namespace fotrel {
namespace {

void run_shader(const t_rayshader *shader)
{
    if (!shader || !shader->table || !shader->table->shade)
        return;
    shading::CurrentLight = shader;
    shader->table->shade(shader->param);
}

// Sorted insertion of one instance's events into the candidate list; events closer than the
// near clipping distance are skipped. Returns how many exit events went in.
int add_candidates(TraceContext &context, const t_csg *list, SceneInstance *instance, float near)
{
    int exits = 0;
    while (list && list->distance < near)
        list = list->next;
    for (; list; list = list->next) {
        if (context.candidate_count == MergeTableSize)
            break;
        int at = context.candidate_count;
        while (at > 0 && context.candidates[at - 1].event->distance >= list->distance) {
            context.candidates[at] = context.candidates[at - 1];
            --at;
        }
        context.candidates[at] = {list, instance};
        ++context.candidate_count;
        exits += list->delta < 0;
    }
    return exits;
}

// Cuts the candidate list after more than `limit` exit events, given how many it holds; returns
// how many it holds after.
int limit_exits(TraceContext &context, int limit, int held)
{
    if (held <= limit)
        return held;
    int exits = 0;
    for (int i = 0; i < context.candidate_count; ++i)
        if (context.candidates[i].event->delta < 0 && ++exits > limit) {
            context.candidate_count = i;
            break;
        }
    return limit;
}

// The record of the nearest object, other than `hit`, whose first boundary is an exit: the
// ray started inside it.
GraphicsState *enclosing_medium(const TraceContext &context, const SceneInstance *hit)
{
    for (int i = 0; i < context.candidate_count; ++i) {
        const Candidate &candidate = context.candidates[i];
        if (candidate.instance == hit || candidate.event->delta >= 0)
            continue;
        bool first = true;
        for (int j = 0; j < i && first; ++j)
            first = context.candidates[j].instance != candidate.instance;
        if (first)
            return candidate.event->interval.attributes;
    }
    return nullptr;
}

// Surface parameters, derivatives, texture coordinates, displacement and textures, as far as
// the hit's record needs them: anisotropic shading needs only the tangents and the roughness pair.
void prepare_surface(GraphicsState &attributes, const SceneNode &leaf)
{
    const bool textures = attributes.textures != nullptr;
    const bool displacement = attributes.displacement != nullptr;
    const bool oriented = attributes.shading == anisotropic;
    if (!textures && !displacement && !oriented)
        return;
    short mapped = 0;
    if (attributes.mapping_coordinates) {
        run_shader(attributes.mapping_coordinates);
        mapped = 1;
    } else if (leaf.descriptor->mapping) {
        mapped = leaf.descriptor->mapping(leaf.instance);
    }
    if (!mapped)
        return;
    if (oriented) {
        shading::IsotropicPair[0] = attributes.isotropic[0];
        shading::IsotropicPair[1] = attributes.isotropic[1];
    }
    if ((displacement || oriented) && leaf.descriptor->derivatives)
        leaf.descriptor->derivatives(leaf.instance, leaf.node_matrix);
    if (!textures && !displacement)
        return;
    if (!texture_coordinates(attributes))
        return;
    run_shader(attributes.displacement);
    // each texture, most recent first, lays its colour and opacity over what the ones before left
    const auto lay_over = [](color &under, const color &over) {
        const float *a = shading::TextureBlend;
        under = {(1 - a[0]) * under.r + over.r, (1 - a[1]) * under.g + over.g, (1 - a[2]) * under.b + over.b};
    };
    for (const t_rayshader *texture = attributes.textures; texture; texture = texture->next) {
        if (!texture->table || !texture->table->shade)
            continue;
        run_shader(texture);
        lay_over(shading::Cs, shading::Ci);
        lay_over(shading::Os, shading::Oi);
    }
}

// The group of an object that was instanced without a primitive block: no lights, nothing
// reflected.
SceneGroup empty_group{};

} // namespace

void shade_background(GraphicsState *attributes)
{
    if (attributes) {
        run_shader(attributes->background);
        run_shader(attributes->atmosphere);
    }
    run_volume_lights();
}

// The surfaces behind the nearest candidate, composited front to back: colour times opacity
// plus what lies behind times (1 - opacity), up to the first surface at least 0.95 opaque.
static color composite_candidates(const TraceContext &context)
{
    color result, through{1, 1, 1};
    for (int i = 1; i < context.candidate_count; ++i) {
        const GraphicsState *surface = context.candidates[i].event->interval.attributes;
        if (!surface)
            continue;
        const color &c = surface->surface_color, &o = surface->opacity;
        result += through * c * o;
        through = through * color(1 - o.r, 1 - o.g, 1 - o.b);
        if (o.r >= 0.95f && o.g >= 0.95f && o.b >= 0.95f)
            break;
    }
    return result;
}

SceneInstance *nearest_hit(SceneGroup *group, short kind)
{
    TraceContext &context = trace_context();
    const Options &options = render_context().options;
    context.candidate_count = 0;
    context.merge.used = 0;
    context.metaballs.used = 0;
    context.outer_medium = nullptr;
    context.hit_instance = nullptr;
    const int limit = shading::RayDepth + 1 > render_context().global_ray_depth ? 8 : 2;
    int exits = 0; // exit events in the candidate list
    auto visit = [&](SceneInstance *instance) {
        if (instance->depth + 1 < shading::RayDepth)
            return;
        shading::HitEntry = options.far_clip;
        const t_csg *list = intersect_object(instance->object, kind);
        exits = limit_exits(context, limit, exits + add_candidates(context, list, instance, options.near_clip));
    };
    // Through the hierarchy, the instances the ray can meet are visited in list order, exactly
    // as the plain walk would visit them.
    if (const GroupAccel *accel = acceleration(group)) {
        instances_along_ray(*accel, shading::E, shading::I, context.along_ray);
        for (int order : context.along_ray)
            visit(accel->ordered[static_cast<std::size_t>(order)]);
    } else {
        for (SceneInstance *instance = group->instances; instance; instance = instance->next)
            visit(instance);
    }
    if (context.candidate_count == 0 || context.candidates[0].event->distance >= options.far_clip)
        return nullptr;
    const Candidate &nearest = context.candidates[0];
    const HitInterval &interval = nearest.event->interval;
    shading::HitEntry = nearest.event->distance;
    shading::HitExit = interval.exit;
    shading::HitPart = interval.part;
    shading::CurrentSolid = interval.leaf;
    context.hit_instance = nearest.instance;
    context.outer_medium = enclosing_medium(context, nearest.instance);
    context.beyond[std::clamp(shading::shading_stack().level, 0, shading::ShadingStackDepth)] =
        composite_candidates(context);
    return nearest.instance;
}

namespace {

// The group a ray travels in and its record, put back when the ray's trace ends.
class TravelScope {
public:
    explicit TravelScope(TraceContext &context)
        : context_(context), group_(context.current_group), attributes_(context.group_attributes)
    {
    }
    ~TravelScope()
    {
        context_.current_group = group_;
        context_.group_attributes = attributes_;
    }
    TravelScope(const TravelScope &) = delete;
    TravelScope &operator=(const TravelScope &) = delete;

private:
    TraceContext &context_;
    SceneGroup *group_;
    GraphicsState *attributes_;
};

// The medium pushed on the index-of-refraction stack while a surface is shaded.
class MediumScope {
public:
    explicit MediumScope(float index) { shading::ior_stack().push(index); }
    ~MediumScope() { shading::ior_stack().pop(); }
    MediumScope(const MediumScope &) = delete;
    MediumScope &operator=(const MediumScope &) = delete;
};

} // namespace

short trace(SceneGroup *group, short kind)
{
    using namespace shading;
    TraceContext &context = trace_context();
    LightSample = 0;
    const TravelScope travel_scope(context);
    GraphicsState *travel = context.group_attributes ? context.group_attributes : group->attributes;
    context.current_group = group;

    short result = 0;
    MetaballSurface metaball;
    count_ray();
    SceneInstance *hit = nearest_hit(group, kind);
    if (hit) {
        SceneNode &leaf = *CurrentSolid;
        // A blob surface is shaded with its blended record, kept here while its shading traces
        // rays of its own (which search for hits, and find blob surfaces, again).
        GraphicsState *record = context.candidates[0].event->interval.attributes;
        if (leaf.descriptor->group && HitPart) {
            metaball = *static_cast<const MetaballSurface *>(HitPart);
            HitPart = &metaball;
            record = &metaball.attributes;
        }
        GraphicsState &attributes = *record;
        GraphicsState *outer = context.outer_medium;
        context.current_group = hit->object->group ? hit->object->group : &empty_group;
        context.group_attributes = &attributes;
        CurrentAttributes = &attributes;
        Cs = attributes.surface_color;
        Os = attributes.opacity;
        CurrentShadingFunction = attributes.shading;
        P = E + HitEntry * I;
        leaf.descriptor->normal(leaf.instance);
        if (dot(N, I) <= SurfaceEpsilonDouble) { // entering: faceforward(N, I) is N itself
            eta = attributes.refraction_index / CurrentIOR;
            const MediumScope medium(attributes.refraction_index);
            prepare_surface(attributes, leaf);
            run_shader(attributes.surface);
            shade_background(travel);
        } else {
            const float index = outer ? outer->refraction_index : 1.0f;
            eta = index / CurrentIOR;
            const MediumScope medium(index);
            prepare_surface(attributes, leaf);
            N = -N;
            run_shader(attributes.surface);
            if (travel)
                run_shader(travel->interior);
        }
        if (HitPart == &metaball)
            HitPart = nullptr; // the record ends with this trace
        result = 1;
    } else {
        P = E + FarDistance * I;
        HitEntry = render_context().options.far_clip; // the volume lights see the whole ray
        Ci = travel ? travel->backcolor : color();
        shade_background(travel);
        N = {0, 0, -1};
        Oi = {0, 0, 0};
    }
    float *channels[3] = {&Ci.r, &Ci.g, &Ci.b};
    for (float *channel : channels)
        if (*channel < SurfaceEpsilon)
            *channel = 0;
    return result;
}

} // namespace fotrel
