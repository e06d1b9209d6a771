// Light sources: ambient lights (no light vector), the other lights and the volume lights, each
// kept in its own list, newest first.
#include "render/shading/lights.h"

#include "fotrel/shaders.h"
#include "fotrel/shading.h"
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/shading/shader_tables.h"

#include <vector>

namespace fotrel {
namespace {

// Turns a shader table and its parameters into a light record and links it into the render
// context. The named, table and variadic entry points all end in create_light: names go through
// find_shader first, and an unknown one that yields no table gives a null light, as a failed
// allocation does. run_volume_lights later walks the volume list and runs the shaders. The on
// flag, set here and changed by RiIlluminate, decides whether a volume light takes part.
t_raylight *create_light(ShaderKind kind, const t_rayshadertbl *table, const RiParam *params)
{
    if (!table)
        return nullptr;
    t_raylight *light = ri_new<t_raylight>();
    if (!light)
        return nullptr;
    // A failure here returns before the light is linked, so the lists never hold a light without
    // its block.
    if (table->paramsize > 0 && !(light->param = ri_alloc(table->paramsize)))
        return nullptr;
    light->table = table;
    // setparam returns nothing, so a light whose parameters were faulty is still linked and
    // returned.
    if (table->setparam) {
        ParamList list(params);
        table->setparam(light->param, list);
    }
    ShaderState &shaders = render_context().shaders;
    // The kind is tested first, so a volume light never lands in the other two lists, whatever its
    // lightvector. The reference aliases the list head, which lets the push below update the
    // context itself.
    t_raylight *&list = kind == ShaderKind::VolumeLight ? shaders.volume_lights
                        : table->lightvector            ? shaders.lights
                                                        : shaders.ambient_lights;
    light->next = list;
    list = light;
    light->on = 1;
    return light;
}

} // namespace

void run_volume_lights()
{
    // Only the value 1 counts as on: after RiIlluminate(light, 2) a volume light is skipped.
    for (t_raylight *light = render_context().shaders.volume_lights; light; light = light->next_light())
        if (light->on == 1 && light->table->shade) {
            shading::CurrentLight = light;
            light->table->shade(light->param);
        }
}

} // namespace fotrel

using fotrel::ShaderKind;

t_raylight *RiLightSourceV(const char *name, const RiParam *params)
{
    return fotrel::create_light(ShaderKind::Light, fotrel::find_shader(ShaderKind::Light, name), params);
}

t_raylight *RiLightSourceV(const t_rayshadertbl *table, const RiParam *params)
{
    return fotrel::create_light(ShaderKind::Light, table, params);
}

t_raylight *RiVolumeLightSourceV(const char *name, const RiParam *params)
{
    return fotrel::create_light(ShaderKind::VolumeLight, fotrel::find_shader(ShaderKind::VolumeLight, name), params);
}

t_raylight *RiVolumeLightSourceV(const t_rayshadertbl *table, const RiParam *params)
{
    return fotrel::create_light(ShaderKind::VolumeLight, table, params);
}

// The variadic forms pack their pairs and call the array forms.
#define FOTREL_DEFINE_VARIADIC_LIGHT(Name, First)                                                                      \
    t_raylight *Name(First first, ...)                                                                                 \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, first);                                                                                         \
        const std::vector<RiParam> pairs = ri_pack_params(args);                                                       \
        va_end(args);                                                                                                  \
        return Name##V(first, pairs.data());                                                                           \
    }

// The packed pairs live until the array form returns, so the parameter array is valid only while
// setparam runs.
FOTREL_DEFINE_VARIADIC_LIGHT(RiLightSource, const char *)
FOTREL_DEFINE_VARIADIC_LIGHT(RiLightSource, const t_rayshadertbl *)
FOTREL_DEFINE_VARIADIC_LIGHT(RiVolumeLightSource, const char *)
FOTREL_DEFINE_VARIADIC_LIGHT(RiVolumeLightSource, const t_rayshadertbl *)

#undef FOTREL_DEFINE_VARIADIC_LIGHT

void RiIlluminate(void *light, short on)
{
    // Null is ignored, so the result of a failed light creation can be passed on unchecked.
    if (light)
        static_cast<t_raylight *>(light)->on = on;
}
