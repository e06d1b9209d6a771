// Starting a render and the world block.
#include "fotrel/frame.h"

#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/attributes.h"
#include "render/api/transform.h"
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/display/display_state.h"
#include "render/scene/release.h"
#include "render/shading/default_shaders.h"
#include "render/trace/group_accel.h"

// Empties the render context so that a new render starts from defaults. What points into allocated
// records is detached first, then the allocator is emptied, then the default attributes and scene
// are built again.
void fotrel::release_render_context()
{
    RenderContext &context = render_context();
    context.inside_world = false;
    context.options = Options{};
    context.screen = ScreenSetup{};
    context.progress = RenderProgress{};
    clear_acceleration(); // before the records it links are freed
    reset_display();
    ++context.generation;
    context.global_ray_depth = 0;
    context.attributes = &context.default_attributes;
    reset_transforms();

    // Attribute records and the names of coordinate systems come from this allocator, so the
    // attribute pointer and the transform state must have been reset by now.
    ri_free_all();
    reset_attributes();
    reset_scene(&context.default_attributes);
    context.shaders = ShaderState{};
    shading::reset_context();
}

void RiBegin(const char *name)
{
    fotrel::RenderContext &context = fotrel::render_context();
    // Must come before the default shaders are bound, because it clears the attribute record and
    // the shader state.
    fotrel::release_render_context();
    context.mode_name = name ? name : "";
    fotrel::bind_default_shaders();

    RiErrorHandler(RiErrorAbort);
}

void RiWorldBegin()
{
    fotrel::render_context().inside_world = true;
    // Stores the inverse of CurrentTransform as it is now, so the camera has to be placed before
    // this call.
    RiCoordinateSystem("world");
}
