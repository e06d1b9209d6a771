// The attenuation of what a secondary ray brings back over the distance |L| it travelled:
// hall keeps a constant fraction, linear, square and physics divide by a power of the distance.
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/params/param_table.h"
#include "render/shading/volume/volume_shaders.h"

#include <cmath>
#include <new>

namespace fotrel {
namespace {

constexpr const char *AttenuationMessage = "減衰パラメータに誤りがある";

struct HallParams {
    float Ks;
};

struct FalloffParams { // linear and square
    float K0, Ks;
};

struct PhysicsParams {
    float K0, exp, Ks;
};

// The weight of what arrives, and the constant added to the falloff, alike in every block.
template <class Block>
constexpr ParamRow<Block> WeightRow = param<&Block::Ks>("Ks", 0.5f);
template <class Block>
constexpr ParamRow<Block> OffsetRow = param<&Block::K0>("K0", 1);

constexpr ParamRow<HallParams> HallRows[] = {WeightRow<HallParams>};
constexpr ParamRow<FalloffParams> FalloffRows[] = {OffsetRow<FalloffParams>, WeightRow<FalloffParams>};
constexpr ParamRow<PhysicsParams> PhysicsRows[] = {
    OffsetRow<PhysicsParams>,
    param<&PhysicsParams::exp>("exp", 1),
    WeightRow<PhysicsParams>,
};

// Every attenuation shader's parser: the table's defaults, then the list.
template <class Block, const auto &Rows>
void attenuation_setparam(void *block, ParamList &params)
{
    read_settings(params, AttenuationMessage, Rows, *new (block) Block{});
}

float travelled()
{
    point l = shading::L;
    return ::length(l);
}

// Oi = Os; Cl = Ks·Ci/falloff. A falloff of 0 (K0 = 0 at no distance) leaves Ks·Ci undivided.
void attenuate(double Ks, double falloff)
{
    using namespace shading;
    Oi = Os;
    const double k = falloff != 0 ? Ks / falloff : Ks;
    Cl = {float(k * double(Ci.r)), float(k * double(Ci.g)), float(k * double(Ci.b))};
}

short hall_shade(void *block)
{
    attenuate(static_cast<const HallParams *>(block)->Ks, 1);
    return 0;
}

short linear_shade(void *block)
{
    const auto &p = *static_cast<const FalloffParams *>(block);
    attenuate(p.Ks, double(travelled()) + double(p.K0));
    return 0;
}

short square_shade(void *block)
{
    const auto &p = *static_cast<const FalloffParams *>(block);
    const double d = travelled();
    attenuate(p.Ks, d * d + double(p.K0));
    return 0;
}

short physics_shade(void *block)
{
    const auto &p = *static_cast<const PhysicsParams *>(block);
    attenuate(p.Ks, std::pow(double(travelled()), double(p.exp)) + double(p.K0));
    return 0;
}

constexpr auto hall_setparam = attenuation_setparam<HallParams, HallRows>;
constexpr auto falloff_setparam = attenuation_setparam<FalloffParams, FalloffRows>;
constexpr auto physics_setparam = attenuation_setparam<PhysicsParams, PhysicsRows>;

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
