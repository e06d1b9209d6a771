// Making the elements from their parameter lists, and the radii of their wire spheres.
#include "blob/element_math.h"
#include "blobra/blobra.h"
#include "render/geometry/quadric_camera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace {

using namespace blobra;

constexpr float DefaultRadius = 2;
constexpr float DefaultWeight = 16.0f / 9.0f; // a lone default element reaches 1 at radius 1
constexpr double SlTolerance = 5e-5;

enum class Sort { Float, Point };

// One parameter value; false for a null value or a text where numbers are read.
bool read(const RiParam &pair, Sort sort, float *out)
{
    if (!pair.value || pair.kind == RiValueKind::Text)
        return false;
    std::memcpy(out, pair.value, sort == Sort::Float ? sizeof(float) : 3 * sizeof(float));
    return true;
}

bool named(const RiParam &pair, const char *name) { return std::strcmp(pair.name, name) == 0; }

// The k of the Sl conversion, 1 - sqrt(1 / weight), when the conversion applies.
bool sl_factor(float weight, double &k)
{
    k = 1 - std::sqrt(1 / double(weight));
    return k > SlTolerance;
}

bool finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool finite(const point &p) { return finite({p.x, p.y, p.z}); }

point unit(const point &v) { return fotrel::normalize(v); }

} // namespace

void META_TBL(t_metatracetbl *) {}

short meta_trans(t_meta *element, const Matrix &transform, ParamList &params)
{
    point pole{0, 0, 1}, equator{1, 0, 0};
    point centre = transform_position({0, 0, 0}, transform);
    float radius = DefaultRadius, weight = DefaultWeight, sl = 0;
    while (const RiParam *pair = params.next()) {
        float value[3];
        if (named(*pair, "Sc")) {
            if (!read(*pair, Sort::Point, value))
                return -1;
            centre = transform_position({value[0], value[1], value[2]}, transform);
        } else if (named(*pair, "Sr")) {
            if (!read(*pair, Sort::Float, value))
                return -1;
            radius = value[0];
            sl = 0;
        } else if (named(*pair, "Sp") || named(*pair, "Se")) {
            if (!read(*pair, Sort::Point, value))
                return -1;
            (named(*pair, "Sp") ? pole : equator) = {value[0], value[1], value[2]};
        } else if (named(*pair, "weight")) {
            if (!read(*pair, Sort::Float, value))
                return -1;
            weight = value[0];
        } else if (named(*pair, "Sl")) {
            if (!read(*pair, Sort::Float, value))
                return -1;
            sl = value[0];
        } else if (!pair->value) {
            return -1;
        }
    }
    // Sl is the radius at which a lone element's field is 1.
    if (double k; sl != 0 && sl_factor(weight, k))
        radius = static_cast<float>(double(sl) / std::sqrt(k));
    // A radius that is not a positive number, or a field that is not one, has no surface.
    if (!(radius > 0) || !finite({radius, weight}) || !finite(centre) || !finite(pole) || !finite(equator))
        return -1;
    const float r2 = radius * radius;
    element->kind = META_SPHERE;
    element->weight = weight / (r2 * r2);
    if (!std::isfinite(r2 * r2) || !std::isfinite(element->weight))
        return -1;
    fotrel::SphereInstance &sphere = element->sphere;
    sphere.centre = centre;
    sphere.radii[0] = sphere.radii[1] = sphere.radii[2] = radius;
    sphere.radius2 = r2;
    sphere.pole = unit(rotate(pole, transform));
    sphere.equator = unit(rotate(equator, transform));
    return 0;
}

short mel_trans(t_mel *element, const Matrix &transform, ParamList &params)
{
    point pole{0, 0, 1}, equator{1, 0, 0}, centre{0, 0, 0}, scale{1, 1, 1}, sl{};
    float radius = DefaultRadius, weight = DefaultWeight;
    bool sl_given = false;
    while (const RiParam *pair = params.next()) {
        float value[3];
        if (named(*pair, "Sc") || named(*pair, "Ss") || named(*pair, "Sp") || named(*pair, "Se") ||
            named(*pair, "Sl")) {
            if (!read(*pair, Sort::Point, value))
                return -1;
            const point p{value[0], value[1], value[2]};
            if (named(*pair, "Sc"))
                centre = p;
            else if (named(*pair, "Ss"))
                scale = p, sl_given = false;
            else if (named(*pair, "Sp"))
                pole = p;
            else if (named(*pair, "Se"))
                equator = p;
            else
                sl = p, sl_given = true;
        } else if (named(*pair, "Sr") || named(*pair, "weight")) {
            if (!read(*pair, Sort::Float, value))
                return -1;
            (named(*pair, "Sr") ? radius : weight) = value[0];
        } else if (!pair->value) {
            return -1;
        }
    }
    // Sl gives the radii at which a lone element's field is 1.
    if (double k; sl_given && sl_factor(weight, k)) {
        const double d = std::sqrt(k) * double(radius);
        const WidePoint given = widen(sl);
        scale = {float(given.x / d), float(given.y / d), float(given.z / d)};
    }
    if (!(radius > 0) || !finite({radius, weight}) || !finite(centre) || !finite(scale) || !finite(pole) ||
        !finite(equator) || scale.x == 0 || scale.y == 0 || scale.z == 0)
        return -1;
    Matrix inverse;
    if (!affine_inverse(transform, inverse))
        return -1;

    const float r2 = radius * radius;
    t_meta &head = element->element;
    head.kind = META_ELLIPSOID;
    head.weight = weight / (r2 * r2);
    if (!std::isfinite(r2 * r2) || !std::isfinite(head.weight))
        return -1;

    // A camera-space offset v is measured as v M^-1 diag(1/Ss): the bound ellipsoid of the
    // object-space quadric and the field then agree under any transformation, scaling ones too.
    Matrix offset{};
    const float inverse_scale[3] = {1 / scale.x, 1 / scale.y, 1 / scale.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            offset[i][j] = inverse[i][j] * inverse_scale[j];
    offset[3][3] = 1;
    element->offset = offset;

    // (x-cx)^2/Ssx^2 + (y-cy)^2/Ssy^2 + (z-cz)^2/Ssz^2 - R^2 in object space.
    fotrel::Matrix4d q{};
    const WidePoint c0 = widen(centre);
    const double c[3] = {c0.x, c0.y, c0.z};
    double constant = -double(r2);
    for (std::size_t k = 0; k < 3; ++k) {
        const double a = double(inverse_scale[k]) * double(inverse_scale[k]);
        q[k][k] = a;
        q[k][3] = q[3][k] = -c[k] * a;
        constant += c[k] * c[k] * a;
    }
    q[3][3] = constant;
    const std::optional<fotrel::QuadricCoefficients> ellipsoid =
        fotrel::coefficients_of(fotrel::camera_matrix(inverse, q));
    if (!ellipsoid)
        return -1;
    element->ellipsoid = *ellipsoid;

    fotrel::SphereInstance &sphere = head.sphere;
    sphere.radii[0] = radius * scale.x;
    sphere.radii[1] = radius * scale.y;
    sphere.radii[2] = radius * scale.z;
    sphere.radius2 = r2;
    sphere.centre = transform_position(centre, transform);
    sphere.pole = unit(rotate(pole, transform));
    sphere.equator = unit(rotate(equator, transform));
    return 0;
}

point META_SS(t_meta *element, float &W)
{
    // sqrt|w| R^2 is the square root of the weight as given. With W = 1 the radii are where a
    // lone element's field is 1; an element of weight 0 has no field and a wire sphere of none.
    const double given = std::sqrt(std::fabs(double(element->weight))) * double(element->sphere.radius2);
    if (!(given > 0))
        return {0, 0, 0};
    const double k = std::sqrt(std::fabs(1 - double(W) / given));
    const float *r = element->sphere.radii;
    return {float(k * double(r[0])), float(k * double(r[1])), float(k * double(r[2]))};
}
