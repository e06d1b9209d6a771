// The shading-language functions that read the hit being shaded.
#include "fotrel/shader.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/trace/trace_context.h"

float depth(const point &p)
{
    // The distance is counted from the ray's origin E. With near_clip 0.1, a point 5 away gives
    // 4.9 and one 0.05 away gives 0.
    const float d = static_cast<float>(fotrel::length(p - shading::E));
    const float beyond = d - fotrel::render_context().options.near_clip;
    return beyond > 0 ? beyond : 0;
}

color ambient()
{
    color sum;
    // Null after a search that hit nothing; the sum is then returned as it was constructed.
    const SceneInstance *instance = fotrel::trace_context().hit_instance;
    if (!instance)
        return sum;
    const t_rayshader *saved = shading::CurrentLight;
    for (t_raylight *light = instance->ambient_lights; light; light = light->next_light()) {
        if (light->on != 1 || !light->table->shade)
            continue;
        shading::CurrentLight = light;
        light->table->shade(light->param);
        sum += shading::Cl;
    }
    // run_shader points CurrentLight at the shader it runs, so a surface shader that calls this
    // must find its own there again.
    shading::CurrentLight = saved;
    return sum;
}

point calculatenormal(const point &p)
{
    using namespace shading;
    const point d = p - P, t = dPdu + dPdv;
    return fotrel::normalize(N + point(t.x * d.x, t.y * d.y, t.z * d.z));
}

float area(const point &p) { return 1 / (p.z * p.z); }
