// Scopes around the rays that shading sends out. A secondary ray (reflection, refraction,
// diffuse, shadow) is traced in the middle of its caller's shading, and everything it writes
// while it is traced must be gone when the caller goes on: the per-ray block on the shading
// stack, and the rest of the hit's context that ambient(), texture lookups and the surface
// shader read afterwards. Each scope restores what it changed in its destructor, so a shader
// that throws (an error under RiErrorAbort) or returns early leaves the trace context as it was.
#pragma once

#include "fotrel/shading.h"
#include "render/trace/trace_context.h"

#include <algorithm>

namespace fotrel {

/// The hit context outside the per-ray block: what the tracer and the mapping code set for one
/// hit and the shading of that hit reads.
struct HitContext {
    float u, v, s, t, s_raw, t_raw;
    float texture_blend[3];
    float meta_weight;
    float isotropic_pair[2];
    const t_rayshader *current_light;
    GraphicsState *current_attributes;
    RtShadingFunction current_shading_function;
    GraphicsState *hit_attribute;
    SceneNode *current_solid;
    short ray_depth;
    SceneInstance *hit_instance;
    GraphicsState *outer_medium;
    SceneGroup *current_group;
    GraphicsState *group_attributes;

    /// The calling thread's context as it is now.
    static HitContext save();
    /// Puts it back.
    void restore() const;
};

/// One level of secondary rays: entering saves the caller's whole shading, leaving restores it.
/// When all shading-stack levels are in use nothing is saved and `entered()` is false: the
/// caller must then not trace.
class RayLevel {
public:
    RayLevel();
    ~RayLevel();
    RayLevel(const RayLevel &) = delete;
    RayLevel &operator=(const RayLevel &) = delete;

    bool entered() const { return entered_; }

private:
    HitContext saved_;
    bool entered_;
};

/// The trace of one secondary ray: RayDepth one deeper and the group's attribute record as the
/// record the ray travels in, for as long as the scope lasts.
class DeeperRay {
public:
    explicit DeeperRay(GraphicsState &attributes);
    ~DeeperRay();
    DeeperRay(const DeeperRay &) = delete;
    DeeperRay &operator=(const DeeperRay &) = delete;

private:
    TraceContext &context_;
    GraphicsState *saved_attributes_;
};

// Saving and restoring: a handful of copies per secondary ray, inlined where the rays start.
inline HitContext HitContext::save()
{
    using namespace shading;
    const TraceContext &context = trace_context();
    return {shading::u,
            shading::v,
            shading::s,
            shading::t,
            shading::s_raw,
            shading::t_raw,
            {TextureBlend[0], TextureBlend[1], TextureBlend[2]},
            MetaWeight,
            {IsotropicPair[0], IsotropicPair[1]},
            CurrentLight,
            CurrentAttributes,
            CurrentShadingFunction,
            HitAttribute,
            CurrentSolid,
            RayDepth,
            context.hit_instance,
            context.outer_medium,
            context.current_group,
            context.group_attributes};
}

inline void HitContext::restore() const
{
    using namespace shading;
    TraceContext &context = trace_context();
    shading::u = u;
    shading::v = v;
    shading::s = s;
    shading::t = t;
    shading::s_raw = s_raw;
    shading::t_raw = t_raw;
    std::copy(std::begin(texture_blend), std::end(texture_blend), TextureBlend);
    MetaWeight = meta_weight;
    std::copy(std::begin(isotropic_pair), std::end(isotropic_pair), IsotropicPair);
    CurrentLight = current_light;
    CurrentAttributes = current_attributes;
    CurrentShadingFunction = current_shading_function;
    HitAttribute = hit_attribute;
    CurrentSolid = current_solid;
    RayDepth = ray_depth;
    context.hit_instance = hit_instance;
    context.outer_medium = outer_medium;
    context.current_group = current_group;
    context.group_attributes = group_attributes;
}

inline RayLevel::RayLevel() : saved_(HitContext::save()), entered_(shading::shading_stack().push()) {}

inline RayLevel::~RayLevel()
{
    if (!entered_)
        return;
    shading::shading_stack().pop();
    saved_.restore();
}

inline DeeperRay::DeeperRay(GraphicsState &attributes)
    : context_(trace_context()), saved_attributes_(context_.group_attributes)
{
    ++shading::RayDepth;
    context_.group_attributes = &attributes;
}

inline DeeperRay::~DeeperRay()
{
    --shading::RayDepth;
    context_.group_attributes = saved_attributes_;
}

} // namespace fotrel
