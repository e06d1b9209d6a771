// The angle around an axis as a surface parameter, shared by the kinds that map a longitude.
#pragma once

#include <cmath>
#include <numbers>

namespace fotrel {

/// u in 0..1 from w, the cosine of the angle to the reference direction: the angle itself on
/// the side where the reference turns positively about the axis, one turn minus it on the other
/// side and on the reference direction itself. Cosines beyond +-1 from rounding give 0 and 0.5.
inline float longitude_u(double w, bool positive_side)
{
    if (w > 1)
        return 0;
    if (w < -1)
        return 0.5f;
    const double theta = std::acos(w) / (2 * std::numbers::pi);
    return static_cast<float>(positive_side ? theta : 1 - theta);
}

} // namespace fotrel
