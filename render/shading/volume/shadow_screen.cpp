// The shadow screen: an occluder that is a grid of bars over the texture coordinates (its block
// keeps the frequency first). Light passes the holes whole and takes the surface colour where it
// meets a bar.
#include "fotrel/shading.h"
#include "render/params/param_table.h"
#include "render/shading/texture/screen_grid.h"
#include "render/shading/volume/volume_shaders.h"

#include <new>

namespace fotrel {
namespace {

struct ScreenParams {
    float frequency; // bars per unit of s and t
    float density;   // width of a bar, as a fraction of its cell
};

constexpr ParamRow<ScreenParams> ScreenRows[] = {
    param<&ScreenParams::frequency>("frequency", 20),
    param<&ScreenParams::density>("density", 0.25f),
};

void screen_setparam(void *block, ParamList &params)
{
    read_settings(params, ScreenGridMessage, ScreenRows, *new (block) ScreenParams{});
}

short screen_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const ScreenParams *>(block);
    if (in_screen_opening(p.density, p.frequency, s, t)) {
        Oi = {0, 0, 0};
        Cl = {1, 1, 1};
    } else {
        Oi = {1, 1, 1};
        Cl = Cs;
    }
    return 0;
}

constexpr t_rayshadertbl Screen{sizeof(ScreenParams), screen_setparam, screen_shade, nullptr};

} // namespace

const t_rayshadertbl *shadow_screen_shader() { return &Screen; }

} // namespace fotrel
