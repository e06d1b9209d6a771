// The mapping-coordinate shaders: plane, sphere and cylinder compute u and v from the hit point
// with a plane, sphere or cylinder of their own in place of the primitive's mapping. Each takes
// the parameter list of the primitive of its name, read by that primitive's create (with its
// messages) into an instance of the primitive's layout.
#include "fotrel/primitive_records.h"
#include "fotrel/shading.h"
#include "render/core/vector_math.h"
#include "render/geometry/longitude.h"
#include "render/geometry/primitive_kinds.h"
#include "render/shading/shader_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotrel {
namespace {

// The shader that maps with the primitive `kind`'s own create and mapping.
template <const t_rayprimitivetbl *(*Kind)()>
const t_rayshadertbl *primitive_mapping()
{
    static const t_rayshadertbl shader{Kind()->size, Kind()->create,
                                       [](void *instance) -> short {
                                           Kind()->mapping(instance);
                                           return 0;
                                       },
                                       nullptr};
    return &shader;
}

// sphere: the direction from the centre alone, so a point off the sphere's surface maps to the
// point of the surface it lies over.
short sphere_shade(void *block)
{
    using namespace shading;
    const auto &sphere = *static_cast<const SphereInstance *>(block);
    const point d = normalize(P - sphere.centre);
    const double c = std::clamp(double(dot(sphere.pole, d)), -1.0, 1.0);
    const double phi = std::acos(-c);
    v = static_cast<float>(phi / std::numbers::pi);
    // At either pole the longitude is undefined.
    if (phi < SurfaceEpsilonDouble || std::numbers::pi - phi < SurfaceEpsilonDouble) {
        u = 0.5f;
        return 0;
    }
    const double w = dot(sphere.equator, d) / std::sin(phi);
    u = longitude_u(w, dot(d, cross(sphere.pole, sphere.equator)) > 0);
    return 0;
}

const t_rayshadertbl *sphere_mapping_shader()
{
    static const t_rayshadertbl shader{sphere_kind()->size, sphere_kind()->create, sphere_shade, nullptr};
    return &shader;
}

} // namespace

const ShaderEntry MappingShaders[] = {
    {"plane", primitive_mapping<plane_kind>},
    {"sphere", sphere_mapping_shader},
    {"cylinder", primitive_mapping<cylinder_kind>},
    TableEnd,
};

} // namespace fotrel
