// The box kind: a bounding volume for what follows (RiBound), or a solid box primitive.
// The box is held axis-aligned in camera space: the smallest such box around the transformed
// object-space box.
#include "fotrel/scene.h"
#include "fotrel/shading.h"
#include "render/api/attributes.h"
#include "render/api/transform.h"
#include "render/core/allocator.h"
#include "render/core/vector_math.h"
#include "render/geometry/primitive_kinds.h"
#include "render/params/param_table.h"
#include "render/scene/scene.h"

#include <algorithm>
#include <cmath>

namespace fotrel {
namespace {

struct BoxInstance {
    float min[3], max[3];
};

struct BoxSettings {
    float bound[6]; // xmin, xmax, ymin, ymax, zmin, zmax
};

constexpr ParamRow<BoxSettings> BoxRows[] = {
    param<&BoxSettings::bound>("bound", {-1, 1, -1, 1, -1, 1}),
};

void box_create(void *instance, ParamList &params)
{
    auto &box = *static_cast<BoxInstance *>(instance);
    BoxSettings p;
    if (!read_settings(params, "境界立方体の指定に誤りがある", BoxRows, p))
        return;
    // Each object axis j adds its extent along every camera axis k.
    const Matrix &m = current_transform();
    for (int k = 0; k < 3; ++k)
        box.min[k] = box.max[k] = m[3][k];
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
            const float a = m[j][k] * p.bound[2 * j], c = m[j][k] * p.bound[2 * j + 1];
            box.min[k] += std::min(a, c);
            box.max[k] += std::max(a, c);
        }
}

// Slab test of the ray origin + t I.
short slab_intersect(const BoxInstance &box, const point &origin)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {shading::I.x, shading::I.y, shading::I.z};
    float near = -FarDistance, far = FarDistance;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < SurfaceEpsilon) {
            if (o[axis] < box.min[axis] || o[axis] > box.max[axis])
                return 0; // parallel to the slab and outside it
            continue;
        }
        const float t1 = (box.min[axis] - o[axis]) / d[axis];
        const float t2 = (box.max[axis] - o[axis]) / d[axis];
        near = std::max(near, std::min(t1, t2));
        far = std::min(far, std::max(t1, t2));
        if (near > far || far < SurfaceEpsilon)
            return 0;
    }
    shading::HitEntry = near;
    shading::HitExit = far;
    return 2;
}

short box_intersect_eye(const void *instance)
{
    return slab_intersect(*static_cast<const BoxInstance *>(instance), {0, 0, 0});
}

short box_intersect(const void *instance)
{
    return slab_intersect(*static_cast<const BoxInstance *>(instance), shading::E);
}

// The axis along which the ray direction is largest (ties go to x, then y).
int dominant_axis()
{
    const float x = std::fabs(shading::I.x), y = std::fabs(shading::I.y), z = std::fabs(shading::I.z);
    if (x >= y && x >= z)
        return 0;
    return y >= z ? 1 : 2;
}

float coordinate(const point &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

point unit(int axis, float sign)
{
    point n;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    return n;
}

// The normal lies along the ray's dominant axis and points out of the box on the side of the
// box's middle that P is on.
void box_normal(const void *instance)
{
    const auto &box = *static_cast<const BoxInstance *>(instance);
    const int axis = dominant_axis();
    const float middle = 0.5f * (box.min[axis] + box.max[axis]);
    shading::N = unit(axis, coordinate(shading::P, axis) >= middle ? 1.0f : -1.0f);
}

// The two axes the surface parameters run along, for each dominant axis.
constexpr int UAxis[3] = {1, 2, 0};
constexpr int VAxis[3] = {2, 0, 1};

short box_mapping(const void *instance)
{
    const auto &box = *static_cast<const BoxInstance *>(instance);
    const int axis = dominant_axis();
    const int a = UAxis[axis], b = VAxis[axis];
    auto fraction = [](float p, float min, float max) { return max > min ? (p - min) / (max - min) : 0.0f; };
    shading::u = fraction(coordinate(shading::P, a), box.min[a], box.max[a]);
    shading::v = fraction(coordinate(shading::P, b), box.min[b], box.max[b]);
    return 1;
}

void box_derivatives(const void *, const Matrix &)
{
    const int axis = dominant_axis();
    shading::dPdu = unit(UAxis[axis], 1);
    shading::dPdv = unit(VAxis[axis], 1);
}

// The twelve edges, in camera space.
int box_wire(const void *instance, const Matrix &, SegmentDrawer &drawer)
{
    const auto &box = *static_cast<const BoxInstance *>(instance);
    auto corner = [&](int i) {
        return point{(i & 1) ? box.max[0] : box.min[0], (i & 2) ? box.max[1] : box.min[1],
                     (i & 4) ? box.max[2] : box.min[2]};
    };
    WireSegment edges[12];
    int count = 0;
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                edges[count++] = {corner(i), corner(i | bit)};
    return drawer.draw(count, edges);
}

bool box_bounds(const void *instance, BoundingBox &out)
{
    const auto &box = *static_cast<const BoxInstance *>(instance);
    out = {{box.min[0], box.min[1], box.min[2]}, {box.max[0], box.max[1], box.max[2]}};
    return true;
}

constexpr t_rayprimitivetbl Box{
    sizeof(BoxInstance), box_create,  box_intersect_eye, box_intersect, box_normal,
    box_derivatives,     box_mapping, box_wire,          nullptr,       box_bounds,
};

} // namespace

const t_rayprimitivetbl *bound_kind() { return &Box; }

} // namespace fotrel

void RiBound(const float *box)
{
    const t_rayprimitivetbl *descriptor = find_primitive_kind("bound");
    if (!descriptor) {
        RiErrorPrint(0, 0, "未登録のプリミティブを指定した");
        return;
    }
    BoundRecord *record = fotrel::ri_new<BoundRecord>();
    void *instance = record ? fotrel::ri_alloc(descriptor->size) : nullptr;
    if (!instance)
        return;
    record->descriptor = descriptor;
    record->instance = instance;
    fotrel::current_attributes().bound = record;
    const RiParam params[] = {{"bound", box}, {nullptr, nullptr}};
    ParamList list(params);
    descriptor->create(instance, list);
}
