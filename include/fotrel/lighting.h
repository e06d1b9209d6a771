// The lighting iterator and the light-shader helpers. A surface shader gathers light with
//     while (short kind = _illuminance(P, N, angle)) { ... L, Cl ... }
// which delivers, one per call, every contribution the hit object's own group lists: direct
// light from its light groups (with shadow rays), what reflected and refracted rays see, and
// diffuse inter-reflection.
#pragma once

#include "fotrel/export.h"
#include "fotrel/types.h"

/// Kinds of contribution `_illuminance` returns.
enum : short {
    ILLUMINANCE_DONE = 0,
    ILLUMINANCE_DIFFUSE = 1, ///< diffuse inter-reflection
    ILLUMINANCE_MIRROR = 2,  ///< a reflected or refracted ray
    ILLUMINANCE_LIGHT = 3,   ///< direct light
};

/// The next contribution arriving within `angle` of `axis`; sets L (from P towards the source)
/// and Cl; 0 when there are no more.
FOTREL_API short _illuminance(const point &P, const point &axis, float angle);
/// The next contribution from any direction.
FOTREL_API short _illuminance(const point &P);

/// In a light shader: the light sits at `from`: L = from - P. Returns 1.
FOTREL_API short illuminate(const point &from);
/// In a light shader: the light at `from` shines along `axis` within the cone `angle`; 0 when the
/// surface point lies outside it.
FOTREL_API short illuminate(const point &from, const point &axis, float angle);
/// In a light shader: the light arrives from everywhere; L is left as it is. Returns 1.
FOTREL_API short solar();
/// In a light shader: the light arrives along `axis` within `angle`.
FOTREL_API short solar(const point &axis, float angle);
