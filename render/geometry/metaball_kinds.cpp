// The metaball elements `meta` and `mel` as primitive kinds. The metaball library makes the
// elements and sums their fields; here their bounds are intersected as a sphere or an
// ellipsoid, and the surface found by the metaball evaluation is shaded through the sphere
// layout they share: its mapping, tangents and wire frame.
#include "render/geometry/metaball_kinds.h"
#include "blobra/blobra.h"
#include "fotrel/frame.h"
#include "fotrel/graphics_state.h"
#include "fotrel/shading.h"
#include "fotrel/transform.h"
#include "render/api/transform.h"
#include "render/core/vector_math.h"
#include "render/geometry/primitive_kinds.h"
#include "render/geometry/quadric.h"
#include "render/geometry/sphere.h"
#include "render/scene/scene.h"

#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

constexpr double Pi = std::numbers::pi;

const t_meta &element_of(const void *instance) { return *static_cast<const t_meta *>(instance); }

void meta_create(void *instance, ParamList &params)
{
    if (meta_trans(static_cast<t_meta *>(instance), current_transform(), params) != 0)
        RiErrorPrint(0, 0, "metaのパラメータに誤りがある");
}

void mel_create(void *instance, ParamList &params)
{
    if (mel_trans(static_cast<t_mel *>(instance), current_transform(), params) != 0)
        RiErrorPrint(0, 0, "melのパラメータに誤りがある");
}

// The bound's interval; the element itself is the part hit, so that the metaball evaluation
// finds it from the event.
short with_element(short count, const void *instance)
{
    if (count)
        shading::HitPart = const_cast<void *>(instance);
    return count;
}

short meta_intersect_eye(const void *i) { return with_element(sphere_intersect_eye(&element_of(i).sphere), i); }
short meta_intersect(const void *i) { return with_element(sphere_intersect(&element_of(i).sphere), i); }

const QuadricCoefficients &ellipsoid_of(const void *instance)
{
    return static_cast<const t_mel *>(instance)->ellipsoid;
}

short mel_intersect_eye(const void *i) { return with_element(ellipsoid_interval_eye(ellipsoid_of(i)), i); }
short mel_intersect(const void *i) { return with_element(ellipsoid_interval(ellipsoid_of(i)), i); }

// The blended normal of the blob surface that was hit.
void element_normal(const void *instance)
{
    if (const auto *surface = static_cast<const MetaballSurface *>(shading::HitPart))
        shading::N = surface->blend.normal;
    else
        shading::N = normalize(shading::P - element_of(instance).sphere.centre);
}

void element_derivatives(const void *instance, const Matrix &node_matrix)
{
    const float *radii = element_of(instance).sphere.radii;
    const double a = 2 * Pi * double(shading::u);
    const point tangent{float(-double(radii[0]) * std::sin(a)), float(double(radii[1]) * std::cos(a)), 0};
    shading::dPdu = eyerotate(normalize(tangent), node_matrix);
    shading::dPdv = cross(shading::N, shading::dPdu);
}

short element_mapping(const void *instance) { return sphere_mapping(&element_of(instance).sphere); }

// The sphere where a lone element's field is 1.
int element_wire(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer)
{
    t_meta element = element_of(instance);
    float level = 1;
    const point radii = META_SS(&element, level);
    SphereInstance sphere = element.sphere;
    sphere.radii[0] = radii.x;
    sphere.radii[1] = radii.y;
    sphere.radii[2] = radii.z;
    return sphere_wire(&sphere, node_matrix, drawer);
}

void element_group(const void *) { META_START(shading::E, shading::I); }

bool meta_bounds(const void *instance, BoundingBox &box) { return sphere_bounds(&element_of(instance).sphere, box); }

// The box of the ellipsoid f(X) = X A X^T + 2 b X + c <= 0: centre -b A^-1, half-widths
// sqrt((b A^-1 b^T - c) (A^-1)_kk).
bool mel_bounds(const void *instance, BoundingBox &box)
{
    const QuadricCoefficients &q = ellipsoid_of(instance);
    const double a[3][3] = {{q.q00, q.q01, q.q02}, {q.q01, q.q11, q.q12}, {q.q02, q.q12, q.q22}};
    const double b[3] = {q.q03, q.q13, q.q23};
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!(det > 0))
        return false;
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
        }
    double centre[3], bab = 0;
    for (int k = 0; k < 3; ++k) {
        centre[k] = -(b[0] * inv[0][k] + b[1] * inv[1][k] + b[2] * inv[2][k]);
        bab -= b[k] * centre[k];
    }
    const double scale = bab - q.q33;
    if (!(scale >= 0) || !std::isfinite(scale))
        return false;
    float half[3];
    for (int k = 0; k < 3; ++k)
        half[k] = float(std::sqrt(scale * inv[k][k]));
    const point c{float(centre[0]), float(centre[1]), float(centre[2])};
    box = {c - point(half[0], half[1], half[2]), c + point(half[0], half[1], half[2])};
    widen_for_rounding(box);
    return true;
}

short meta_merge_in(const void *element, double *roots, float &W)
{
    return META_MERGEF(static_cast<t_meta *>(const_cast<void *>(element)), roots, W);
}

short mel_merge_in(const void *element, double *roots, float &W)
{
    return MEL_MERGEF(static_cast<t_mel *>(const_cast<void *>(element)), roots, W);
}

short element_merge_out(const void *element, double *roots, float &W)
{
    return META_MERGES(static_cast<t_meta *>(const_cast<void *>(element)), roots, W);
}

// The direction an element's field grows from at P: outward from a sphere's centre, the
// gradient of an ellipsoid's quadric.
point field_direction(const t_meta &element, const point &P)
{
    if (element.kind != META_ELLIPSOID)
        return normalize(P - element.sphere.centre);
    const QuadricCoefficients &q = reinterpret_cast<const t_mel &>(element).ellipsoid;
    const WidePoint p = widen(P);
    return normalize({float(q.q00 * p.x + q.q01 * p.y + q.q02 * p.z + q.q03),
                      float(q.q01 * p.x + q.q11 * p.y + q.q12 * p.z + q.q13),
                      float(q.q02 * p.x + q.q12 * p.y + q.q22 * p.z + q.q23)});
}

constexpr t_metatracetbl Meta{
    {sizeof(t_meta), meta_create, meta_intersect_eye, meta_intersect, element_normal, element_derivatives,
     element_mapping, element_wire, element_group, meta_bounds},
    meta_merge_in,
    element_merge_out,
    {nullptr, nullptr},
    combine_elements,
};

constexpr t_metatracetbl Mel{
    {sizeof(t_mel), mel_create, mel_intersect_eye, mel_intersect, element_normal, element_derivatives, element_mapping,
     element_wire, element_group, mel_bounds},
    mel_merge_in,
    element_merge_out,
    {nullptr, nullptr},
    combine_elements,
};

} // namespace

short combine_elements(const t_csg *elements, float t, t_metablend &blend)
{
    constexpr double Tolerance = 5e-5;
    double normal[3] = {0, 0, 0}, surface[3] = {0, 0, 0}, opacity[3] = {0, 0, 0};
    double index = 0, total = 0, magnitude = 0;
    bool contributed = false;
    for (const t_csg *event = elements; event; event = event->next) {
        if ((event->kind & EVENT_EXIT) || !(event->interval.entry <= t && t <= event->interval.exit))
            continue;
        auto *element = static_cast<t_meta *>(event->interval.part);
        const double f = META_W(element, t);
        if (!(f <= -Tolerance || f >= Tolerance))
            continue;
        contributed = true;
        total += f;
        magnitude += std::fabs(f);
        if (const GraphicsState *attributes = event->interval.attributes) {
            const color &c = attributes->surface_color, &o = attributes->opacity;
            surface[0] += f * double(c.r), surface[1] += f * double(c.g), surface[2] += f * double(c.b);
            opacity[0] += f * double(o.r), opacity[1] += f * double(o.g), opacity[2] += f * double(o.b);
            index += f * double(attributes->refraction_index);
        }
        // Each element's direction weighs by the square root of its field; negative fields
        // point inward.
        const WidePoint g = widen(field_direction(*element, shading::P));
        const double k = f > 0 ? std::sqrt(f) : -std::sqrt(-f);
        normal[0] += k * g.x, normal[1] += k * g.y, normal[2] += k * g.z;
    }
    if (!contributed)
        return -1;
    blend.normal = normalize({float(normal[0]), float(normal[1]), float(normal[2])});
    // Positive and negative fields that cancel are blended by their sizes instead.
    const double scale = std::fabs(total) >= Tolerance ? 1 / total : 1 / magnitude;
    blend.surface_color = {float(surface[0] * scale), float(surface[1] * scale), float(surface[2] * scale)};
    blend.opacity = {float(opacity[0] * scale), float(opacity[1] * scale), float(opacity[2] * scale)};
    blend.refraction_index = float(index * scale);
    return 0;
}

const t_metatracetbl &metaball_table(const t_rayprimitivetbl *descriptor)
{
    // The primitive entries open the metaball descriptor.
    return *reinterpret_cast<const t_metatracetbl *>(descriptor);
}

const t_rayprimitivetbl *meta_kind()
{
    META_TBL(const_cast<t_metatracetbl *>(&Meta));
    return &Meta.primitive;
}

const t_rayprimitivetbl *mel_kind()
{
    META_TBL(const_cast<t_metatracetbl *>(&Meta));
    return &Mel.primitive;
}

} // namespace fotrel
