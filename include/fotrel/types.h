// The value types every part of the renderer exchanges: positions, directions and normals
// (`point`), colours (`color`) and 4x4 transformation matrices (`Matrix`).
#pragma once

/// Three 32-bit floats; used for positions, directions and normals alike.
struct point {
    float x = 0, y = 0, z = 0;

    constexpr point() = default;
    constexpr point(float px, float py, float pz) : x(px), y(py), z(pz) {}

    // clang-format off
    constexpr point &operator+=(const point &o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr point &operator-=(const point &o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr point &operator*=(float k) { x *= k; y *= k; z *= k; return *this; }
    constexpr point &operator/=(float k) { x /= k; y /= k; z /= k; return *this; }
    // clang-format on
    friend constexpr point operator+(point a, const point &b) { return a += b; }
    friend constexpr point operator-(point a, const point &b) { return a -= b; }
    friend constexpr point operator-(const point &a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr point operator*(point a, float k) { return a *= k; }
    friend constexpr point operator*(float k, point a) { return a *= k; }
    friend constexpr point operator/(point a, float k) { return a /= k; }
    friend constexpr bool operator==(const point &, const point &) = default;
};

/// Three 32-bit floats r, g, b, nominally 0..1 per channel; never clamped by the type.
struct color {
    float r = 0, g = 0, b = 0;

    constexpr color() = default;
    constexpr color(float cr, float cg, float cb) : r(cr), g(cg), b(cb) {}

    // clang-format off
    constexpr color &operator+=(const color &o) { r += o.r; g += o.g; b += o.b; return *this; }
    constexpr color &operator-=(const color &o) { r -= o.r; g -= o.g; b -= o.b; return *this; }
    constexpr color &operator*=(const color &o) { r *= o.r; g *= o.g; b *= o.b; return *this; }
    constexpr color &operator*=(float k) { r *= k; g *= k; b *= k; return *this; }
    // clang-format on
    friend constexpr color operator+(color a, const color &c) { return a += c; }
    friend constexpr color operator-(color a, const color &c) { return a -= c; }
    friend constexpr color operator*(color a, const color &c) { return a *= c; }
    friend constexpr color operator*(color a, float k) { return a *= k; }
    friend constexpr color operator*(float k, color a) { return a *= k; }
    friend constexpr bool operator==(const color &, const color &) = default;
};

/// 4x4 floats, row-major. Points are row vectors multiplied on the left (p' = p * M), so the
/// translation is row 3 and column 3 is (0, 0, 0, 1) for every matrix the library builds.
/// Exported operations take a matrix as `float m[][4]`, which a `Matrix` converts to.
struct Matrix {
    float m[4][4] = {};

    constexpr float (&operator[](int row))[4] { return m[row]; }
    constexpr const float (&operator[](int row) const)[4] { return m[row]; }
    using Row = float[4];
    operator Row *() { return m; }
    operator const Row *() const { return m; }
    friend constexpr bool operator==(const Matrix &, const Matrix &) = default;
};

/// The identity matrix.
inline constexpr Matrix IdentityMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

/// A reflectance function: the specular part a surface shader asks of the hit's shading
/// function (blinn, phong, specular, cook, anisotropic).
using RtShadingFunction = color (*)(point &, point &, float, color &);
