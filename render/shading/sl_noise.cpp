// The noise functions: a pseudo-random value from the thread's generator for one argument, and
// lattice noise over a table of 31 bytes for two arguments and for a point.
//
// The lattice forms hash the integer parts of the arguments into a 16-bit cell number h, read the
// table at h and at h plus a fixed step per axis, and interpolate linearly in each fractional
// part in turn. They are not continuous across cells, and negative fractional parts (the integer
// and fractional parts both carry the argument's sign) extrapolate beyond the table's values.
#include "fotrel/sl_math.h"

#include "render/shading/random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int LatticeSize = 31;
constexpr unsigned char Lattice[LatticeSize] = {
    90, 130, 230, 66,  136, 205, 187, 15,  164, 150, 44, 222, 243, 95,  60,  80,
    36, 97,  191, 215, 239, 209, 22,  161, 238, 117, 44, 203, 187, 104, 177,
};

// Steps of the cell number per unit of x, y and z.
constexpr int StepX = 3, StepY2 = 17, StepY3 = 11, StepZ = 17;

// An argument split as modf splits it: both parts carry its sign.
struct Split {
    double whole, fraction;
};

Split split(float value)
{
    Split s{};
    s.fraction = std::modf(double(value), &s.whole);
    return s;
}

// An integral value truncated toward zero and wrapped to a signed 16-bit integer. Values beyond
// any integer (infinities, NaN) give cell 0.
std::int16_t wrap16(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double low = std::fmod(std::trunc(value), 65536.0); // exact, |low| < 65536
    return static_cast<std::int16_t>(static_cast<std::int32_t>(low));
}

// h + step, wrapped to 16 bits as h itself is.
std::int16_t offset(std::int16_t h, int step) { return static_cast<std::int16_t>(h + step); }

// Table index of the plane form: the truncating remainder, moved up into 0..30 when negative.
int plane_index(std::int16_t n)
{
    const int k = n % LatticeSize;
    return k < 0 ? k + LatticeSize : k;
}

// Table index of the space form: the absolute value of the truncating remainder (a negative n
// lands on a different entry than in the plane form).
int space_index(std::int16_t n) { return std::abs(n % LatticeSize); }

// r moved the fraction f of the way towards the table entry at index.
float towards(float r, double f, int index) { return float(double(r) + f * (Lattice[index] - double(r))); }

} // namespace

float noise(float) { return float(fotrel::random_generator().next()) / float(fotrel::RandomMax); }

float noise(float x, float y)
{
    const Split sx = split(x), sy = split(y);
    const std::int16_t h = wrap16(StepX * sx.whole + StepY2 * sy.whole);
    float r = Lattice[plane_index(h)];
    r = towards(r, sx.fraction, plane_index(offset(h, StepX)));
    r = towards(r, sy.fraction, plane_index(offset(h, StepY2)));
    return r / 255;
}

float noise(const point &p)
{
    const Split sx = split(p.x), sy = split(p.y), sz = split(p.z);
    const std::int16_t h = wrap16(StepX * sx.whole + StepY3 * sy.whole + StepZ * sz.whole);
    float r = Lattice[space_index(h)];
    r = towards(r, sx.fraction, space_index(offset(h, StepX)));
    r = towards(r, sy.fraction, space_index(offset(h, StepY3)));
    r = towards(r, sz.fraction, space_index(offset(h, StepZ)));
    return r / 255;
}
