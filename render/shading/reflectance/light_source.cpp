// The shaded point's own light: the lighting iterator at P.
#include "render/shading/reflectance/light_source.h"

#include "fotrel/lighting.h"
#include "fotrel/shading.h"

namespace fotrel {
namespace {

short next_scene_light(void *) { return _illuminance(shading::P); }

} // namespace

LightSource scene_lights() { return {next_scene_light, nullptr}; }

} // namespace fotrel
