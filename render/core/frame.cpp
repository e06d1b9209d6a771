// Starting a render and the world block.
#include "fotrel/frame.h"

#include "fotrel/transform.h"
#include "render/core/allocator.h"
#include "render/core/attributes.h"
#include "render/core/render_context.h"
#include "render/core/transform.h"
#include "render/display/display_state.h"
#include "fotrel/shading.h"

void RiBegin(const char *name)
{
    fotrel::RenderContext &context = fotrel::render_context();

    // Reset the context.
    context.inside_world = false;
    context.options = fotrel::Options{};
    context.screen = fotrel::ScreenSetup{};
    context.progress = fotrel::RenderProgress{};
    context.accelerations.clear();
    context.chains.clear();
    fotrel::reset_display();
    ++context.generation;
    context.global_ray_depth = 0;
    context.attributes = &context.default_attributes;
    fotrel::reset_transforms();

    fotrel::ri_free_all();
    context.mode_name = name ? name : "";
    fotrel::reset_attributes();
    fotrel::reset_scene(&context.default_attributes);
    context.shaders = fotrel::ShaderState{};
    shading::reset_context();
    // The default surface (matte), the four attenuations (hall) and the shading function
    // (blinn) are bound here once those shaders exist.

    RiErrorHandler(RiErrorAbort);
}

void RiWorldBegin()
{
    fotrel::render_context().inside_world = true;
    RiCoordinateSystem("world");
}
