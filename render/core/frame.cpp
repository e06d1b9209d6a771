// Starting a render and the world block.
#include "fotrel/frame.h"

#include "fotrel/transform.h"
#include "render/core/allocator.h"
#include "render/core/attributes.h"
#include "render/core/render_context.h"
#include "render/core/transform.h"
#include "render/display/display_state.h"
#include "render/shading/default_shaders.h"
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

    // The blocks of the previous render go here, so whatever the steps below allocate has to come
    // after it. The acceleration tables, which point into the scene, are already empty by now.
    fotrel::ri_free_all();
    context.mode_name = name ? name : "";
    fotrel::reset_attributes();
    fotrel::reset_scene(&context.default_attributes);
    context.shaders = fotrel::ShaderState{};
    shading::reset_context();
    fotrel::bind_default_shaders();

    // Replaces a handler set before RiBegin, so an application that wants its own must install it
    // afterwards.
    RiErrorHandler(RiErrorAbort);
}

void RiWorldBegin()
{
    fotrel::render_context().inside_world = true;
    // The transformation current at this moment becomes "world", so the camera has to be placed
    // before the call.
    RiCoordinateSystem("world");
}
