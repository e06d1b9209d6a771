// show_xyz: the shader-space position as a colour, each axis mapped from its range to 0..1.
#include "fotrel/frame.h"
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/params/param_table.h"
#include "render/shading/surface/surface_shaders.h"

#include <cstdio>
#include <new>

namespace fotrel {
namespace {

// Turns the hit position into a colour for inspecting where a surface lies in shader space. The
// six bounds come from the parameter list, and each shade call checks them before dividing by
// their differences. No light is gathered.
struct ShowXyzParams {
    float xmin, xmax, ymin, ymax, zmin, zmax;
};

constexpr ParamRow<ShowXyzParams> ShowXyzRows[] = {
    param<&ShowXyzParams::xmin>("xmin", -1), param<&ShowXyzParams::xmax>("xmax", 1),
    param<&ShowXyzParams::ymin>("ymin", -1), param<&ShowXyzParams::ymax>("ymax", 1),
    param<&ShowXyzParams::zmin>("zmin", -1), param<&ShowXyzParams::zmax>("zmax", 1),
};

void show_xyz_setparam(void *block, ParamList &params)
{
    read_settings(params, "show_xyzのパラメータに誤りがある", ShowXyzRows, *new (block) ShowXyzParams{});
}

short show_xyz_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const ShowXyzParams *>(block);
    // Equal bounds would divide by zero, so the point is reported and Ci keeps the value it had.
    // Reversed bounds pass and run the ramp backwards.
    if (p.xmax == p.xmin || p.ymax == p.ymin || p.zmax == p.zmin) {
        char message[160];
        std::snprintf(message, sizeof message, "bad bounding box %g %g %g %g %g %g in show_xyz()", double(p.xmin),
                      double(p.xmax), double(p.ymin), double(p.ymax), double(p.zmin), double(p.zmax));
        RiErrorPrint(0, 0, message);
        return 0;
    }
    const point q = transform("shader", P);
    // With bounds -1 and 1, a coordinate of 0.5 gives 1.5 / 2 = 0.75. Nothing is clamped here: a
    // coordinate of 2 gives 1.5.
    Ci = {(q.x - p.xmin) / (p.xmax - p.xmin), (q.y - p.ymin) / (p.ymax - p.ymin), (q.z - p.zmin) / (p.zmax - p.zmin)};
    return 0;
}

constexpr t_rayshadertbl ShowXyz{sizeof(ShowXyzParams), show_xyz_setparam, show_xyz_shade, nullptr};

} // namespace

const t_rayshadertbl *show_xyz_shader() { return &ShowXyz; }

} // namespace fotrel
