// The shading-language map lookups texture, environment and bump. Each call opens the map
// file, reads only the pixels it needs and closes the file again; nothing is cached, so a map
// may change between two lookups.
#include "fotrel/texture.h"

#include "fotrel/frame.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "render/core/errors.h"
#include "render/shading/texture/bmp_map.h"
#include "render/shading/texture/raw_map.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <strings.h>

namespace fotrel {
namespace {

// The optional pairs after a lookup's fixed arguments.
struct LookupOptions {
    const void *function = nullptr; // points at a TextureFunction or a BumpFunction
};

// One pair; false when a null value ends the list.
bool take_option(const char *name, const void *value, LookupOptions &options)
{
    if (!value) {
        RiErrorPrint(0, 0, "マッピンッグ指定に誤りがある");
        return false;
    }
    if (std::strcmp(name, "function") == 0)
        options.function = value;
    // "variance", "sample", "swidth" and "twidth" are accepted and not used; other names are
    // skipped.
    return true;
}

LookupOptions options_from(const RiParam *params)
{
    LookupOptions options;
    for (const RiParam *pair = params; pair && pair->name; ++pair)
        if (!take_option(pair->name, pair->value, options))
            break;
    return options;
}

LookupOptions options_from(std::va_list args)
{
    LookupOptions options;
    while (const char *name = va_arg(args, const char *))
        if (!take_option(name, va_arg(args, const void *), options))
            break;
    return options;
}

template <class Function>
Function routine(const LookupOptions &options)
{
    Function f;
    std::memcpy(&f, options.function, sizeof f);
    return f;
}

bool in_unit_range(float x) { return x >= 0 && x <= 1; }

// A name whose extension, after its last dot, is "bmp" in any case.
bool is_bitmap(const char *name)
{
    const char *dot = name ? std::strrchr(name, '.') : nullptr;
    return dot && strcasecmp(dot + 1, "bmp") == 0;
}

// Reports a lookup's failure through the installed error handler, with the map's name.
void report(const char *format, const char *name)
{
    char message[512];
    std::snprintf(message, sizeof message, format, name ? name : "");
    ri_fatal(__FILE__, __LINE__, message);
}

constexpr const char *ColourMissing = "指定したファイル%sが見つかりません";
constexpr const char *HeightMissing = "ファイル%sが見つかりません";
constexpr const char *RawColourMalformed = "ファイル%sの内容に誤りがある";
constexpr const char *RawHeightMalformed = "ファイル%sの内容に誤りがあります";
constexpr const char *BitmapMalformed = "ﾌｧｲﾙ%s内容に誤りがある";

// Coordinate x in 0..1 scaled across n pixels: 0 at the first pixel, n - 1 at the last.
float across(float x, int n) { return x * static_cast<float>(n - 1); }

// The pixel index of coordinate x in 0..1 across n pixels.
int pixel_index(float x, int n) { return static_cast<int>(std::floor(across(x, n))); }

// colour lookups

color bitmap_colour(const char *name, float s, float t)
{
    const BmpMap map(name);
    if (map.status() != MapStatus::ok) {
        report(map.status() == MapStatus::missing ? ColourMissing : BitmapMalformed, name);
        return {};
    }
    const int x = pixel_index(s, map.width()) % map.width();
    const int y = pixel_index(1 - t, map.height()) % map.height();
    Rgb8 rgb;
    if (!map.pixel(x, y, rgb)) {
        report(BitmapMalformed, name);
        return {};
    }
    return color(rgb.red, rgb.green, rgb.blue) * (1.0f / 255);
}

color raw_colour(const char *name, float s, float t)
{
    const RawMap map(name, 3);
    if (map.status() != MapStatus::ok) {
        report(map.status() == MapStatus::missing ? ColourMissing : RawColourMalformed, name);
        return {};
    }
    unsigned char rgb[3];
    if (!map.pixel(pixel_index(s, map.width()), pixel_index(t, map.height()), rgb)) {
        report(RawColourMalformed, name);
        return {};
    }
    return color(rgb[0], rgb[1], rgb[2]) * (1.0f / 255);
}

color colour_lookup(const char *name, float s, float t, const LookupOptions &options)
{
    if (!in_unit_range(s) || !in_unit_range(t))
        return {};
    if (options.function) {
        color result;
        routine<TextureFunction>(options)(&result, name, s, t);
        return result;
    }
    return is_bitmap(name) ? bitmap_colour(name, s, t) : raw_colour(name, s, t);
}

// The direction D in a latitude-longitude map: t from the pole (0, 0, 1) seen from below,
// s around it from the equator axis (1, 0, 0).
color environment_lookup(const char *name, const point &D, const LookupOptions &options)
{
    constexpr double Pi = std::numbers::pi;
    point direction = D;
    const point d = ::normalize(direction);
    const double c = ::clamp(d.z, -1, 1);
    const double phi = std::acos(-c);
    const float t = static_cast<float>(phi / Pi);
    float s;
    if (phi < 5e-5) {
        s = 0.5f;
    } else {
        const double w = double(d.x) / std::sin(phi);
        if (w > 1) {
            s = 0;
        } else if (w < -1) {
            s = 0.5f;
        } else {
            const double theta = std::acos(w) / (2 * Pi);
            s = static_cast<float>(d.y > 0 ? theta : 1 - theta);
        }
    }
    return colour_lookup(name, s, t, options);
}

// bump lookups

// Heights h0 at (x, y), h1 at the next column and h2 at the next row, with the fractions of
// the way to them.
struct Heights {
    float h0, h1, h2;
    float along_s, along_t;
};

point displacement(const Heights &h, const point &dPds, const point &dPdt)
{
    const float a = (h.h1 - h.h0) * h.along_s / 128;
    const float b = (h.h2 - h.h0) * h.along_t / 128;
    return -a * dPds - b * dPdt;
}

bool raw_heights(const char *name, float s, float t, Heights &h)
{
    const RawMap map(name, 1);
    if (map.status() != MapStatus::ok) {
        report(map.status() == MapStatus::missing ? HeightMissing : RawHeightMalformed, name);
        return false;
    }
    const int w = map.width(), rows = map.height();
    const float xs = across(s, w), ys = across(t, rows);
    const int x = static_cast<int>(std::floor(xs)), y = static_cast<int>(std::floor(ys));
    const int next_x = static_cast<int>(std::floor(xs + 1)) % w, next_y = static_cast<int>(std::floor(ys + 1)) % rows;
    unsigned char b0, b1, b2;
    if (!map.pixel(x, y, &b0) || !map.pixel(next_x, y, &b1) || !map.pixel(x, next_y, &b2)) {
        report(RawHeightMalformed, name);
        return false;
    }
    h = {float(b0), float(b1), float(b2), xs - static_cast<float>(x), ys - static_cast<float>(y)};
    return true;
}

// The bitmap's red component is its height.
bool bitmap_heights(const char *name, float s, float t, Heights &h)
{
    const BmpMap map(name);
    if (map.status() != MapStatus::ok) {
        report(map.status() == MapStatus::missing ? HeightMissing : BitmapMalformed, name);
        return false;
    }
    const int w = map.width(), rows = map.height();
    const float xs = across(s, w), ys = across(1 - t, rows);
    const int x = static_cast<int>(std::floor(xs)) % w, y = static_cast<int>(std::floor(ys)) % rows;
    Rgb8 p0, p1, p2;
    if (!map.pixel(x, y, p0) || !map.pixel((x + 1) % w, y, p1) || !map.pixel(x, (y + 1) % rows, p2)) {
        report(BitmapMalformed, name);
        return false;
    }
    h = {float(p0.red), float(p1.red), float(p2.red), xs - static_cast<float>(x), ys - static_cast<float>(y)};
    return true;
}

point bump_lookup(const char *name, const point &N, const point &dPds, const point &dPdt, float s, float t,
                  const LookupOptions &options)
{
    if (!in_unit_range(s) || !in_unit_range(t))
        return {};
    if (options.function) {
        point result;
        routine<BumpFunction>(options)(&result, name, &N, &dPds, &dPdt, s, t);
        return result;
    }
    Heights h;
    if (!(is_bitmap(name) ? bitmap_heights(name, s, t, h) : raw_heights(name, s, t, h)))
        return {};
    return displacement(h, dPds, dPdt);
}

} // namespace
} // namespace fotrel

using fotrel::options_from;

color textureV(const char *name, const RiParam *params)
{
    return fotrel::colour_lookup(name, shading::s, shading::t, options_from(params));
}

color textureV(const char *name, float s, float t, const RiParam *params)
{
    return fotrel::colour_lookup(name, s, t, options_from(params));
}

color environmentV(const char *name, const point &D, const RiParam *params)
{
    return fotrel::environment_lookup(name, D, options_from(params));
}

point bumpV(const char *name, const point &N, const point &dPds, const point &dPdt, const RiParam *params)
{
    return fotrel::bump_lookup(name, N, dPds, dPdt, shading::s, shading::t, options_from(params));
}

point bumpV(const char *name, const point &N, const point &dPds, const point &dPdt, float s, float t,
            const RiParam *params)
{
    return fotrel::bump_lookup(name, N, dPds, dPdt, s, t, options_from(params));
}

// The variadic forms read their pairs straight from the argument list, so that a lookup
// allocates nothing.

color texture(const char *name, ...)
{
    va_list args;
    va_start(args, name);
    const fotrel::LookupOptions options = options_from(args);
    va_end(args);
    return fotrel::colour_lookup(name, shading::s, shading::t, options);
}

color texture(const char *name, float s, float t, ...)
{
    va_list args;
    va_start(args, t);
    const fotrel::LookupOptions options = options_from(args);
    va_end(args);
    return fotrel::colour_lookup(name, s, t, options);
}

color environment(const char *name, const point &D, ...)
{
    va_list args;
    va_start(args, D);
    const fotrel::LookupOptions options = options_from(args);
    va_end(args);
    return fotrel::environment_lookup(name, D, options);
}

point bump(const char *name, const point &N, const point &dPds, const point &dPdt, ...)
{
    va_list args;
    va_start(args, dPdt);
    const fotrel::LookupOptions options = options_from(args);
    va_end(args);
    return fotrel::bump_lookup(name, N, dPds, dPdt, shading::s, shading::t, options);
}

point bump(const char *name, const point &N, const point &dPds, const point &dPdt, float s, float t, ...)
{
    va_list args;
    va_start(args, t);
    const fotrel::LookupOptions options = options_from(args);
    va_end(args);
    return fotrel::bump_lookup(name, N, dPds, dPdt, s, t, options);
}
