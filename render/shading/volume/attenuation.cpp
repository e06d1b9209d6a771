// The attenuation of what a secondary ray brings back over the distance |L| it travelled:
// hall keeps a constant fraction, linear, square and physics divide by a power of the distance.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/geometry/param_reader.h"
#include "render/shading/volume/volume_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

constexpr const char *AttenuationMessage = "減衰パラメータに誤りがある";

struct HallParams {
    float Ks = 0.5f;
};

struct FalloffParams { // linear and square
    float K0 = 1;
    float Ks = 0.5f;
};

struct PhysicsParams {
    float K0 = 1;
    float exp = 1;
    float Ks = 0.5f;
};

void hall_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) HallParams;
    read_params(params, AttenuationMessage, [&](const char *name, const void *value) {
        if (param_is(name, "Ks"))
            p.Ks = read_float(value);
    });
}

void falloff_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) FalloffParams;
    read_params(params, AttenuationMessage, [&](const char *name, const void *value) {
        if (param_is(name, "K0"))
            p.K0 = read_float(value);
        else if (param_is(name, "Ks"))
            p.Ks = read_float(value);
    });
}

void physics_setparam(void *block, ParamList &params)
{
    auto &p = *new (block) PhysicsParams;
    read_params(params, AttenuationMessage, [&](const char *name, const void *value) {
        if (param_is(name, "K0"))
            p.K0 = read_float(value);
        else if (param_is(name, "exp"))
            p.exp = read_float(value);
        else if (param_is(name, "Ks"))
            p.Ks = read_float(value);
    });
}

float travelled()
{
    point l = shading::L;
    return ::length(l);
}

// Oi = Os; Cl = Ks·Ci/falloff. A falloff of 0 (K0 = 0 at no distance) leaves Ks·Ci undivided.
void attenuate(float Ks, double falloff)
{
    using namespace shading;
    Oi = Os;
    const double k = falloff != 0 ? Ks / falloff : Ks;
    Cl = {float(k * Ci.r), float(k * Ci.g), float(k * Ci.b)};
}

short hall_shade(void *block)
{
    attenuate(static_cast<const HallParams *>(block)->Ks, 1);
    return 0;
}

short linear_shade(void *block)
{
    const auto &p = *static_cast<const FalloffParams *>(block);
    attenuate(p.Ks, double(travelled()) + p.K0);
    return 0;
}

short square_shade(void *block)
{
    const auto &p = *static_cast<const FalloffParams *>(block);
    const double d = travelled();
    attenuate(p.Ks, d * d + p.K0);
    return 0;
}

short physics_shade(void *block)
{
    const auto &p = *static_cast<const PhysicsParams *>(block);
    attenuate(p.Ks, std::pow(double(travelled()), double(p.exp)) + p.K0);
    return 0;
}

constexpr t_rayshadertbl Hall{sizeof(HallParams), hall_setparam, hall_shade, nullptr};
constexpr t_rayshadertbl Linear{sizeof(FalloffParams), falloff_setparam, linear_shade, nullptr};
constexpr t_rayshadertbl Square{sizeof(FalloffParams), falloff_setparam, square_shade, nullptr};
constexpr t_rayshadertbl Physics{sizeof(PhysicsParams), physics_setparam, physics_shade, nullptr};

} // namespace

const t_rayshadertbl *hall_shader() { return &Hall; }
const t_rayshadertbl *linear_shader() { return &Linear; }
const t_rayshadertbl *square_shader() { return &Square; }
const t_rayshadertbl *physics_shader() { return &Physics; }

} // namespace fotrel
