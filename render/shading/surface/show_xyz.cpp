// show_xyz: the shader-space position as a colour, each axis mapped from its range to 0..1.
#include "fotrel/frame.h"
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/geometry/param_reader.h"
#include "render/shading/surface/surface_shaders.h"

#include <cstdio>
#include <new>

namespace fotrel {
namespace {

struct ShowXyzParams {
    float xmin = -1, xmax = 1;
    float ymin = -1, ymax = 1;
    float zmin = -1, zmax = 1;
};

void show_xyz_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) ShowXyzParams;
    read_params(params, "show_xyzのパラメータに誤りがある", [&](const char *name, const void *value) {
        if (param_is(name, "xmin"))
            p.xmin = read_float(value);
        else if (param_is(name, "xmax"))
            p.xmax = read_float(value);
        else if (param_is(name, "ymin"))
            p.ymin = read_float(value);
        else if (param_is(name, "ymax"))
            p.ymax = read_float(value);
        else if (param_is(name, "zmin"))
            p.zmin = read_float(value);
        else if (param_is(name, "zmax"))
            p.zmax = read_float(value);
    });
}

short show_xyz_shade(void *block)
{
    using namespace shading;
    const auto &p = *static_cast<const ShowXyzParams *>(block);
    if (p.xmax == p.xmin || p.ymax == p.ymin || p.zmax == p.zmin) {
        char message[160];
        std::snprintf(message, sizeof message, "bad bounding box %g %g %g %g %g %g in show_xyz()", p.xmin, p.xmax,
                      p.ymin, p.ymax, p.zmin, p.zmax);
        RiErrorPrint(0, 0, message);
        return 0;
    }
    const point q = transform("shader", P);
    Ci = {(q.x - p.xmin) / (p.xmax - p.xmin), (q.y - p.ymin) / (p.ymax - p.ymin),
          (q.z - p.zmin) / (p.zmax - p.zmin)};
    return 0;
}

constexpr t_rayshadertbl ShowXyz{sizeof(ShowXyzParams), show_xyz_setparam, show_xyz_shade, nullptr};

} // namespace

const t_rayshadertbl *show_xyz_shader() { return &ShowXyz; }

} // namespace fotrel
