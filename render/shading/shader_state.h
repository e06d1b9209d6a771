// The shader bindings that live outside the attribute records: the light lists and the global
// imager and painter slots.
#pragma once

#include "fotrel/shader.h"

namespace fotrel {

struct ShaderState {
    t_raylight *ambient_lights = nullptr; // lights without a light vector, newest first
    t_raylight *lights = nullptr;         // lights with a light vector, newest first
    t_raylight *volume_lights = nullptr;  // newest first
    t_rayshader imager_slot{};
    t_rayshader painter_slot{};
    t_rayshader *imager = nullptr;  // &imager_slot once an imager is bound
    t_rayshader *painter = nullptr; // &painter_slot once a painter is bound
    color captured_background;      // backcolor when the last volume shader was bound
};

} // namespace fotrel
