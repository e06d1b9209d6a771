// Colour conversion between the spaces "rgb", "hsv", "xyz", "xyY" and "YIQ", always through
// RGB. The linear maps back to RGB are the exact inverses of the maps from RGB, so that a colour
// converted there and back comes out as it went in (to float rounding).
#include "fotrel/frame.h"
#include "fotrel/transform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct Linear {
    double m[3][3];
};

constexpr Linear inverse(const Linear &a)
{
    const auto &m = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    return {{{c00 / determinant, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / determinant,
              (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / determinant},
             {c01 / determinant, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / determinant,
              (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / determinant},
             {c02 / determinant, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / determinant,
              (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / determinant}}};
}

// The library's RGB -> XYZ map (X depends on red alone) and RGB -> YIQ (NTSC).
constexpr Linear RgbToXyz{{{0.478, 0, 0}, {0.263, 0.655, 0.081}, {0.020, -0.160, 0.908}}};
constexpr Linear XyzToRgb = inverse(RgbToXyz);
constexpr Linear RgbToYiq{{{0.299, 0.587, 0.114}, {0.596, -0.274, -0.322}, {0.211, -0.522, 0.311}}};
constexpr Linear YiqToRgb = inverse(RgbToYiq);

color apply(const Linear &a, const color &c)
{
    const double x = c.r, y = c.g, z = c.b;
    const auto row = [&](int i) { return static_cast<float>(a.m[i][0] * x + a.m[i][1] * y + a.m[i][2] * z); };
    return {row(0), row(1), row(2)};
}

color rgb_to_hsv(const color &c)
{
    const float v = std::fmax(c.r, std::fmax(c.g, c.b));
    const float m = std::fmin(c.r, std::fmin(c.g, c.b));
    if (v == 0 || v - m == 0)
        return {0, 0, v};
    const float range = v - m;
    const float s = range / v;
    const float rc = (v - c.r) / range, gc = (v - c.g) / range, bc = (v - c.b) / range;
    float h = c.r == v ? bc - gc : c.g == v ? 2 + rc - bc : 4 + gc - rc;
    h *= 60;
    if (h < 0)
        h += 360;
    return {h, s, v};
}

color hsv_to_rgb(const color &c)
{
    const float h = c.r, s = c.g, v = c.b;
    if (s == 0)
        return {v, v, v};
    const float sector = (h == 360 ? 0 : h) / 60;
    const float i = std::floor(sector);
    const float f = sector - i;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // A hue outside 0..360 lands in the sector of its remainder, as a hue is an angle.
    switch ((static_cast<long>(i) % 6 + 6) % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// Black has no chromaticity: it is taken as (0, 0) with luminance 0, and a chromaticity of
// y = 0 as black, where the division would give no number.
color xyz_to_xyy(const color &c)
{
    const float sum = c.r + c.g + c.b;
    if (sum == 0)
        return {0, 0, c.g};
    return {c.r / sum, c.g / sum, c.g};
}

color xyy_to_xyz(const color &c)
{
    const float x = c.r, y = c.g, luminance = c.b;
    if (y == 0)
        return {0, 0, 0};
    return {x / y * luminance, luminance, (1 - x - y) / y * luminance};
}

bool named(const char *name, const char *space) { return std::strcmp(name, space) == 0; }

color unsupported(const char *from, const char *to)
{
    char message[256];
    std::snprintf(message, sizeof message, "%sから%sへの変換はサポートしていません", from, to);
    RiErrorPrint(0, 0, message);
    return {0, 0, 0};
}

} // namespace

color transform(const char *from, const char *to, color &c)
{
    from = from ? from : "";
    to = to ? to : "";
    if (named(from, "rgb")) {
        if (named(to, "hsv"))
            return rgb_to_hsv(c);
        if (named(to, "xyz"))
            return apply(RgbToXyz, c);
        if (named(to, "xyY"))
            return xyz_to_xyy(apply(RgbToXyz, c));
        if (named(to, "YIQ"))
            return apply(RgbToYiq, c);
        return unsupported(from, to);
    }
    color rgb;
    if (named(from, "hsv"))
        rgb = hsv_to_rgb(c);
    else if (named(from, "xyz"))
        rgb = apply(XyzToRgb, c);
    else if (named(from, "xyY"))
        rgb = apply(XyzToRgb, xyy_to_xyz(c));
    else if (named(from, "YIQ"))
        rgb = apply(YiqToRgb, c);
    else
        return unsupported(from, to);
    return named(to, "rgb") ? rgb : transform("rgb", to, rgb);
}
