// The light loop shared by the highlight models: one pass over the contributions that sums the
// diffuse light D and the specular light S, with the half vector of each contribution and the
// transparency rule for light that arrives from behind the surface.
#pragma once

#include "fotrel/lighting.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/vector_math.h"
#include "render/shading/reflectance/light_source.h"

#include <algorithm>
#include <cmath>

namespace fotrel::reflectance {

/// Light from behind is ignored when every channel of Oi is above this.
inline constexpr float OpaqueCutoff = 0.999f;
/// The sums stop growing near this, and both results are clamped to it.
inline constexpr float AccumulationLimit = 4.0f;
/// Lower bound of cosines, powers, half-vector lengths and the Fresnel radicand.
inline constexpr double Epsilon = 5e-5;
/// Upper bound of a power.
inline constexpr double PowerCap = 1e38;

inline bool all_above(const color &c, float limit) { return c.r > limit && c.g > limit && c.b > limit; }
inline bool all_below(const color &c, float limit) { return c.r < limit && c.g < limit && c.b < limit; }

inline color one_minus(const color &c) { return {1 - c.r, 1 - c.g, 1 - c.b}; }

/// Every channel at most `limit`.
inline color clamp_above(const color &c, float limit)
{
    return {std::min(c.r, limit), std::min(c.g, limit), std::min(c.b, limit)};
}

/// k·c per channel, formed in double precision.
inline color scaled(const color &c, double k)
{
    return {float(k * double(c.r)), float(k * double(c.g)), float(k * double(c.b))};
}

/// pow(x, e), with results above the cap replaced by it and tiny results by 0.
inline double capped_pow(double x, double e)
{
    const double p = std::pow(x, e);
    if (p > PowerCap)
        return PowerCap;
    if (p < Epsilon)
        return 0;
    return p;
}

/// The reflected fraction of unpolarised light for the cosine c and the relative index eta, at
/// most 1; 1 when no light is transmitted.
inline double fresnel_reflectance(double eta, double c)
{
    const double g2 = eta * eta + c * c - 1;
    if (g2 <= Epsilon)
        return 1;
    const double g = std::sqrt(g2);
    const double a = (g - c) / (g + c);
    const double b = (c * (g + c) - 1) / (c * (g - c) + 1);
    return std::min(0.5 * a * a * (1 + b * b), 1.0);
}

/// The half vector of one contribution, as the models use it.
struct HalfVector {
    double cosNH = 0; ///< N·H, in [0, 1]
    double VH = 0;    ///< V·H
    double hu = 0;    ///< dPdu·H
    double hv = 0;    ///< dPdv·H
};

/// A contribution, as a specular term sees it.
struct Sample {
    point Ln;  ///< unit direction towards the light
    double nl; ///< N·Ln, positive on the side the light is taken on
    double nv; ///< N·V
    HalfVector h;
};

/// Dot products of the tangents with V, for the models that need them.
struct Tangents {
    bool wanted = false;
    point dPdu, dPdv;
    double uV = 0, vV = 0;
};

inline Tangents tangents_for(const point &V)
{
    Tangents t;
    t.wanted = true;
    t.dPdu = shading::dPdu;
    t.dPdv = shading::dPdv;
    t.uV = dot(t.dPdu, V);
    t.vV = dot(t.dPdv, V);
    return t;
}

/// Cosines below the epsilon count as 0, above 1 as 1.
inline double clamp_cosine(double c)
{
    if (c < Epsilon)
        return 0;
    return c > 1 ? 1 : c;
}

/// The half vector between V and Ln, for light on the viewer's side.
inline HalfVector reflected_half(double nl, double nv, double VL, const point &Ln, const Tangents &t)
{
    HalfVector h;
    const double a = VL + 1;
    double length;
    if (a < Epsilon) {
        h.cosNH = 1;
        h.VH = Epsilon;
        length = Epsilon;
    } else {
        length = std::sqrt(2 * a);
        h.cosNH = (nl + nv) / length;
        h.VH = a / length;
    }
    h.cosNH = clamp_cosine(h.cosNH);
    if (t.wanted) {
        h.hu = (t.uV + dot(t.dPdu, Ln)) / length;
        h.hv = (t.vV + dot(t.dPdv, Ln)) / length;
    }
    return h;
}

/// The half vector of light passing from behind the surface to the viewer, through a surface of
/// relative index eta; false when no such path exists. nl is taken before its sign is turned.
inline bool transmitted_half(double eta, double nl, double nv, double VL, const point &Ln, const Tangents &t,
                             HalfVector &h)
{
    h = HalfVector{};
    if (eta > 0.99 && eta < 1.01) {
        // The surface does not bend light: only light from straight behind reaches the viewer.
        if (!(VL > -1.01 && VL < -0.99))
            return false;
        h.cosNH = 1;
        h.VH = 1;
        return true;
    }
    const double r = 1 / eta;
    const double m = std::min(eta, r);
    if (m + VL > -Epsilon)
        return false;
    const double q = 1 + r * (r + 2 * VL);
    double length = q >= Epsilon ? std::sqrt(q) : Epsilon;
    if (r <= 1)
        length = -length;
    h.cosNH = clamp_cosine((r * nv + nl) / length);
    h.VH = (r + VL) / length;
    if (t.wanted) {
        h.hu = (r * t.uV + dot(t.dPdu, Ln)) / length;
        h.hv = (r * t.vV + dot(t.dPdv, Ln)) / length;
    }
    return true;
}

/// Blinn's masking term divided by N·V; 0 for a view along the surface, which sees no highlight.
inline double masking_over_nv(const Sample &s)
{
    if (s.nv == 0)
        return 0;
    const double g = std::min({1.0, 2 * s.h.cosNH * s.nv / s.h.VH, 2 * s.h.cosNH * s.nl / s.h.VH});
    return g / s.nv;
}

/// num/den, 0 where den is 0 (or not a number).
inline double ratio(double num, double den) { return den > 0 ? num / den : 0; }

/// The anisotropic distribution cosNH / (hu²/au² + hv²/av² + cosNH²).
inline double anisotropic_distribution(const HalfVector &h, double au, double av)
{
    const double u = h.hu / au, v = h.hv / av;
    return ratio(h.cosNH, u * u + v * v + h.cosNH * h.cosNH);
}

/// How the Fresnel factor weights a model's light.
enum class FresnelWeights {
    None,      ///< front Oi, back 1 - Oi
    BothSides, ///< front Oi + F·(1 - Oi), back (1 - F)·(1 - Oi)
    FrontOnly, ///< front Oi + F·(1 - Oi), back 1 - Oi
};

struct LoopOptions {
    bool half_vectors = true; ///< false: no half vector and no transmission path
    Tangents tangents;        ///< dPdu, dPdv for the anisotropic terms
    FresnelWeights fresnel = FresnelWeights::None;
};

/// One pass over the light: D to `diffuse`, S returned, both clamped to the accumulation
/// limit. `term(sample)` is the specular term of a reflected or direct contribution. Cl is
/// overwritten with each contribution's weighted colour.
template <class Term>
color gather(LightSource lights, const point &N, const point &V, const LoopOptions &options, color &diffuse,
             Term &&term)
{
    using shading::Cl;
    const color Oi = shading::Oi;
    const double eta = shading::eta;
    const bool opaque = all_above(Oi, OpaqueCutoff);
    const bool fully_opaque = Oi == color(1, 1, 1);
    const color transparency = one_minus(Oi);
    color D, S;
    Sample s;
    s.nv = dot(N, V);
    while (const short kind = lights()) {
        point l = shading::L;
        s.Ln = ::normalize(l);
        s.nl = dot(N, s.Ln);
        const double VL = dot(V, s.Ln);
        color w;
        if (s.nv * s.nl <= 0) {
            // The light arrives from behind: only what passes through the surface counts.
            if (opaque)
                continue;
            if (options.half_vectors && !transmitted_half(eta, s.nl, s.nv, VL, s.Ln, options.tangents, s.h)) {
                D -= scaled(transparency * Cl, s.nl);
                continue;
            }
            w = transparency;
            if (options.fresnel == FresnelWeights::BothSides && !fully_opaque)
                w = scaled(w, 1 - fresnel_reflectance(eta, s.h.VH));
            s.nl = -s.nl;
        } else {
            if (options.half_vectors)
                s.h = reflected_half(s.nl, s.nv, VL, s.Ln, options.tangents);
            w = Oi;
            if (options.fresnel != FresnelWeights::None && !fully_opaque)
                w = Oi + scaled(transparency, fresnel_reflectance(eta, s.h.VH));
        }
        Cl = w * Cl;
        if (kind == ILLUMINANCE_DIFFUSE) {
            if (all_below(S, AccumulationLimit))
                S += scaled(Cl, s.nl);
        } else {
            D += scaled(Cl, s.nl);
            if (!all_above(S, AccumulationLimit))
                S += scaled(Cl, term(static_cast<const Sample &>(s)));
        }
    }
    diffuse = clamp_above(D, AccumulationLimit);
    return clamp_above(S, AccumulationLimit);
}

} // namespace fotrel::reflectance
