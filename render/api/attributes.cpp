// The attribute stack and the attribute setters.
#include "render/api/attributes.h"

#include "fotrel/frame.h"
#include "fotrel/transform.h"
#include "render/core/allocator.h"
#include "render/core/render_context.h"

namespace fotrel {
namespace {

// The Hermite basis, the default of both spline bases.
constexpr float HermiteBasis[4][4] = {{2, 1, -2, 1}, {-3, -2, 3, -1}, {0, 1, 0, 0}, {1, 0, 0, 0}};

} // namespace

GraphicsState &current_attributes() { return *render_context().attributes; }

void reset_attributes()
{
    RenderContext &context = render_context();
    GraphicsState &defaults = context.default_attributes;
    defaults = GraphicsState{};
    context.attributes = &defaults;
    defaults.surface_color = {1, 1, 1};
    defaults.opacity = {1, 1, 1};
    defaults.refraction_index = 1.5f;
    defaults.isotropic[0] = 1.0f;
    defaults.isotropic[1] = 0.5f;
    defaults.reserved_float = 1.0f;
    defaults.interpolation = "smooth";
    defaults.u_basis = HermiteBasis;
    defaults.u_step = 3;
    defaults.v_basis = HermiteBasis;
    defaults.v_step = 3;
    const float s[4] = {0, 1, 0, 1}, t[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        defaults.texture_s[i] = s[i];
        defaults.texture_t[i] = t[i];
    }
    // The shading function (blinn) and the surface (matte) and reduce (hall) shaders are
    // bound by RiBegin through the shader tables; they stay null until those shaders exist.
}

} // namespace fotrel

using fotrel::current_attributes;

GraphicsState *RiAttributeBegin()
{
    fotrel::RenderContext &context = fotrel::render_context();
    GraphicsState *record = fotrel::ri_new<GraphicsState>();
    if (!record)
        return nullptr;
    *record = *context.attributes;
    record->link = context.attributes;
    context.attributes = record;
    RiTransformBegin();
    return record;
}

void RiAttributeEnd()
{
    fotrel::RenderContext &context = fotrel::render_context();
    // The default record has no link: an unmatched end keeps it current.
    if (context.attributes->link)
        context.attributes = context.attributes->link;
    RiTransformEnd();
}

void RiColor(const color &c) { current_attributes().surface_color = c; }
void RiOpacity(const color &c) { current_attributes().opacity = c; }
void RiBackColor(const color &c) { current_attributes().backcolor = c; }
void RiRefract(float n) { current_attributes().refraction_index = n; }
void RiShading(RtShadingFunction f) { current_attributes().shading = f; }

void RiIsotropic(float a, float b)
{
    GraphicsState &state = current_attributes();
    state.isotropic[0] = a;
    state.isotropic[1] = b;
}
