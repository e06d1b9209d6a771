// Instance layouts that more than one library reads: the sphere's frame (also the start of the
// ellipsoid's and the metaball elements' records, whose mapping and wire frame are the sphere's)
// and the ten camera-space coefficients of a quadric.
#pragma once

#include "fotrel/types.h"

namespace fotrel {

struct SphereInstance {
    point pole;     // unit, camera space
    point equator;  // unit, camera space
    point centre;   // camera space
    float radii[3]; // (r, r, r) for the sphere
    float radius2;  // r * r
};

/// f(X) = q00 x^2 + q11 y^2 + q22 z^2 + 2 q01 xy + 2 q02 xz + 2 q12 yz + 2 q03 x + 2 q13 y
///        + 2 q23 z + q33, camera space; the solid is f < 0. Held in double precision: a
/// quadric far from the camera has a constant term of the order of its squared distance, and in
/// single precision that term would lose the extents of the surface itself.
struct QuadricCoefficients {
    double q00, q01, q02, q03, q11, q12, q13, q22, q23, q33;
    double q01_2, q02_2, q03_2, q12_2, q13_2, q23_2; // the doubled off-diagonal terms
};

} // namespace fotrel
