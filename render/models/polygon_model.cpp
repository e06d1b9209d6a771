// Building a polygon model from a reader's source, and tracing rays through it. The polygons are
// tested in the order the model's tree is walked (each group's list, the reverse of the order its
// members were made), so that the facing rules, which depend on that order, record the same hits.
#include "render/models/polygon_model.h"

#include "fotrel/graphics_state.h"
#include "fotrel/shading.h"
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/geometry/primitive_kinds.h"
#include "render/models/dxf_palette.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace fotrel {
namespace {

// A block for `count` records, or null after the allocator reported; none for none.
template <class T>
T *block_of(std::size_t count)
{
    if (count == 0)
        return nullptr;
    if (count > std::numeric_limits<std::uint32_t>::max() / sizeof(T)) {
        ri_alloc(std::numeric_limits<std::uint32_t>::max()); // reports that it cannot
        return nullptr;
    }
    return static_cast<T *>(ri_alloc(static_cast<std::uint32_t>(count * sizeof(T))));
}

// Gives a vector's memory back.
template <class T>
void release(std::vector<T> &table)
{
    std::vector<T>().swap(table);
}

template <class T>
bool copy_into(const std::vector<T> &from, const T *&to)
{
    T *block = block_of<T>(from.size());
    if (!block && !from.empty())
        return false;
    if (block)
        std::memcpy(static_cast<void *>(block), from.data(), from.size() * sizeof(T));
    to = block;
    return true;
}

// The polygon normals step: the corner normals from the corners' cross products go into the
// shared vertex normals, unless the file gave them; the plane is the corners' own. (A plane
// from the sum of given normals would tilt away from the corners, and rays would pass between
// neighbouring polygons.)
void polygon_normals(const SourcePolygon &polygon, const ModelSource &source, point *normals, short normal_rule,
                     bool given, ModelPolygon &out)
{
    const SourceCorner *corners = &source.corners[static_cast<std::size_t>(polygon.first_corner)];
    const int n = polygon.count;
    auto position = [&](int i) { return source.positions[static_cast<std::size_t>(corners[(i + n) % n].position)]; };
    point sum;
    for (int i = 0; i < n; ++i) {
        const point v = position(i);
        point q = cross(position(i + 1) - v, position(i - 1) - v);
        if (normal_rule != NORMALS_WEIGHTED)
            q = normalize(q);
        if (!given)
            normals[static_cast<std::size_t>(corners[i].normal)] += q;
        sum += q;
    }
    out.normal = normalize(sum);
    const point v0 = position(0);
    out.constant = float(-dot(out.normal, v0));
    projection_axes(out.normal, out.axis0, out.axis1);
    BoundingBox box{v0, v0};
    for (int i = 1; i < n; ++i) {
        const point v = position(i);
        box.min = {std::min(box.min.x, v.x), std::min(box.min.y, v.y), std::min(box.min.z, v.z)};
        box.max = {std::max(box.max.x, v.x), std::max(box.max.y, v.y), std::max(box.max.z, v.z)};
    }
    // Room for the inside test's tolerance along the fan's edges.
    const point extent = box.max - box.min;
    const point pad = 2 * SurfaceEpsilon * extent;
    box.min -= pad;
    box.max += pad;
    widen_for_rounding(box);
    out.box = box;
}

// The polygons in the order of the tree's walk.
std::vector<int> walk_order(const ModelSource &source)
{
    std::vector<int> order;
    order.reserve(source.polygons.size());
    for (auto child = source.root.rbegin(); child != source.root.rend(); ++child) {
        if (*child >= 0) {
            order.push_back(*child);
            continue;
        }
        const std::vector<int> &group = source.groups[static_cast<std::size_t>(-1 - *child)];
        order.insert(order.end(), group.rbegin(), group.rend());
    }
    return order;
}

// The fan triangle of each polygon's most recent accepted test on this thread, so that the
// normal of the nearest hit uses the weights of its own test. Keyed by the polygon's address;
// a polygon whose slot another took since tests again at P.
struct LastFan {
    const ModelPolygon *polygon;
    int fan;
    Weights weights;
};
constexpr std::size_t LastFanSlots = 256;
thread_local constinit LastFan last_fans[LastFanSlots] = {};

LastFan &slot_of(const ModelPolygon *polygon)
{
    const auto address = reinterpret_cast<std::uintptr_t>(polygon);
    return last_fans[(address / alignof(ModelPolygon)) % LastFanSlots];
}

const point &corner_position(const PolygonModel &model, const ModelPolygon &polygon, int i)
{
    return model.positions[model.corners[polygon.first_corner + static_cast<std::uint32_t>(i)].position];
}

// The triangle's inside test with the tolerance on every edge. Neighbouring polygons of a mesh
// share edges in any orientation; with the triangle's exact limits on beta, a ray along an edge
// that both neighbours see as their beta = 0 edge would pass between them.
bool inside_fan(const Weights &w)
{
    return w.beta >= -SurfaceEpsilon && w.beta <= 1 + SurfaceEpsilon && w.gamma >= -SurfaceEpsilon &&
           w.beta + w.gamma <= 1 + SurfaceEpsilon;
}

// The first fan triangle (V0, V(i-1), V(i)) whose inside test accepts p: its index i, or 0.
int fan_at(const PolygonModel &model, const ModelPolygon &polygon, const point &p, Weights &weights)
{
    const point &v0 = corner_position(model, polygon, 0);
    for (int i = 2; i < polygon.count; ++i) {
        const ProjectedEdges edges =
            project_edges(corner_position(model, polygon, i - 1) - v0, corner_position(model, polygon, i) - v0,
                          polygon.axis0, polygon.axis1);
        const Weights w = weights_at(edges, v0, p);
        if (inside_fan(w)) {
            weights = w;
            return i;
        }
    }
    return 0;
}

// Models of fewer polygons are walked plainly.
constexpr std::size_t HierarchyMinimum = 16;

struct Best {
    double distance = FarDistance;
    const ModelPolygon *polygon = nullptr;
    std::uint32_t order = 0; // the polygon's place in the walk
    int fan = 0;
    Weights weights{};
};

// One polygon's crossing by the ray: its distance, the normal's part along I, the fan triangle
// and its weights.
struct Crossing {
    double t, a;
    int fan;
    Weights weights;
};

// What the polygon tests of one ray share.
struct RayOfModel {
    const PolygonModel &model;
    short facing;
    bool from_eye;
    const void *start; // the polygon the ray leaves, which it does not find
    point origin;
    Best front, back;
};

bool crosses(const RayOfModel &ray, const ModelPolygon &polygon, Crossing &c)
{
    using namespace shading;
    if (&polygon == ray.start || !meets_box(polygon.box, ray.origin))
        return false;
    c.a = dot(polygon.normal, I);
    if (!(c.a <= -SurfaceEpsilonDouble || c.a >= SurfaceEpsilonDouble))
        return false;
    const double side = ray.from_eye ? double(polygon.constant) : dot(polygon.normal, E) + double(polygon.constant);
    c.t = -side / c.a;
    if (!(c.t >= SurfaceEpsilonDouble))
        return false;
    c.fan = fan_at(ray.model, polygon, ray.origin + float(c.t) * I, c.weights);
    return c.fan != 0;
}

void take(Best &best, const Crossing &c, const ModelPolygon &polygon, std::uint32_t order)
{
    best = {c.t, &polygon, order, c.fan, c.weights};
}

// The walk: the polygons in the tree's order, each taken by the facing rule when it is nearer
// than what its rule holds so far.
void walk(RayOfModel &ray, std::uint32_t order)
{
    const ModelPolygon &polygon = ray.model.polygons[order];
    Crossing c;
    if (!crosses(ray, polygon, c))
        return;
    Best &front = ray.front, &back = ray.back;
    switch (ray.facing) {
    case FACING_BOTH:
        if (c.a > 0 && c.t < back.distance)
            take(back, c, polygon, order);
        else if (c.t < front.distance)
            take(front, c, polygon, order);
        break;
    case FACING_RIGHT:
        if (c.t < back.distance)
            take(back, c, polygon, order);
        break;
    case FACING_FORCE:
        if (c.t < front.distance)
            take(front, c, polygon, order);
        else if (c.t < back.distance)
            take(back, c, polygon, order);
        break;
    default: // FACING_LEFT
        if (c.t < front.distance)
            take(front, c, polygon, order);
        break;
    }
}

// The same records in any order of the polygons, for the rules whose records are the nearest
// crossing of a kind, the earliest in the walk among equally near ones: `left` and `right` keep
// the nearest crossing, `both` the nearest into the front and the nearest out of the back (a
// crossing out of the back that the walk hands to the front is farther than the back's, where
// it is never chosen). Returns the distance beyond which no polygon can change them.
float nearest(void *context, int index)
{
    auto &ray = *static_cast<RayOfModel *>(context);
    const auto order = static_cast<std::uint32_t>(index);
    const ModelPolygon &polygon = ray.model.polygons[order];
    Crossing c;
    if (crosses(ray, polygon, c)) {
        Best &best = ray.facing == FACING_RIGHT || (ray.facing == FACING_BOTH && c.a > 0) ? ray.back : ray.front;
        if (c.t < best.distance || (c.t == best.distance && order < best.order))
            take(best, c, polygon, order);
    }
    // `both` needs the nearest crossing out of the back wherever the front's is.
    return float(ray.facing == FACING_LEFT ? ray.front.distance : ray.back.distance);
}

} // namespace

const PolygonModel *build_model(ModelSource &source, short normal_rule, short content)
{
    auto *model = ri_new<PolygonModel>();
    if (!model)
        return nullptr;
    // Each of the source's tables is released as soon as the model holds what it needs of it, so
    // that a big model is held about once while it is built.
    const std::size_t polygon_count = source.polygons.size();
    std::vector<std::uint32_t> place(polygon_count); // each polygon's position in the walk
    {
        const std::vector<int> order = walk_order(source);
        for (std::size_t k = 0; k < order.size(); ++k)
            place[static_cast<std::size_t>(order[k])] = static_cast<std::uint32_t>(k);
    }
    release(source.root);
    release(source.groups);

    auto *polygons = block_of<ModelPolygon>(polygon_count);
    if (!copy_into(source.normals, model->normals) || (!polygons && polygon_count != 0))
        return nullptr;
    release(source.normals);
    auto *normals = const_cast<point *>(model->normals);
    const bool use_given = (content & CONTENT_NORMALS) != 0;
    for (int index : source.normals_order) {
        const SourcePolygon &polygon = source.polygons[static_cast<std::size_t>(index)];
        ModelPolygon &p = polygons[place[static_cast<std::size_t>(index)]];
        polygon_normals(polygon, source, normals, normal_rule, use_given && polygon.normals_given, p);
        p.first_corner = static_cast<std::uint32_t>(polygon.first_corner);
        p.count = polygon.count;
        p.part = static_cast<short>(polygon.part);
    }
    model->polygons = polygons;
    release(source.normals_order);
    release(source.polygons);
    release(place);

    static_assert(sizeof(ModelCorner) == sizeof(SourceCorner) &&
                  offsetof(ModelCorner, position) == offsetof(SourceCorner, position) &&
                  offsetof(ModelCorner, normal) == offsetof(SourceCorner, normal) &&
                  offsetof(ModelCorner, colour) == offsetof(SourceCorner, colour) &&
                  offsetof(ModelCorner, uvw) == offsetof(SourceCorner, uvw));
    auto *corners = block_of<ModelCorner>(source.corners.size());
    if (!corners && !source.corners.empty())
        return nullptr;
    if (corners) // every index was checked against its table by the reader, so none is negative
        std::memcpy(static_cast<void *>(corners), source.corners.data(), source.corners.size() * sizeof(ModelCorner));
    model->corners = corners;
    release(source.corners);

    std::vector<ModelPartRecord> parts;
    for (const ModelPart &part : source.parts)
        parts.push_back({part.colour_number, part.registered});
    if (!copy_into(source.positions, model->positions) || !copy_into(source.colours, model->colours) ||
        !copy_into(source.uvws, model->uvws) || !copy_into(parts, model->parts))
        return nullptr;
    release(source.positions);
    model->part_count = static_cast<std::uint32_t>(parts.size());
    model->polygon_count = static_cast<std::uint32_t>(polygon_count);
    model->empty = polygon_count == 0;
    BoundingBox box{{FarDistance, FarDistance, FarDistance}, {-FarDistance, -FarDistance, -FarDistance}};
    for (std::size_t k = 0; k < polygon_count; ++k) {
        const BoundingBox &b = polygons[k].box;
        box.min = {std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y), std::min(box.min.z, b.min.z)};
        box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z)};
    }
    model->box = box;
    if (polygon_count >= HierarchyMinimum) {
        std::vector<GroupAccel::Entry> entries(polygon_count);
        for (std::size_t k = 0; k < polygon_count; ++k) {
            entries[k] = {polygons[k].box, static_cast<int>(k)};
            widen_for_rounding(entries[k].box); // the hierarchy's slab test rounds otherwise than the polygon's
        }
        GroupAccel &hierarchy = render_context().model_hierarchies.emplace_back();
        build_hierarchy(hierarchy, std::move(entries));
        model->hierarchy = &hierarchy;
    }
    return model;
}

short intersect_model(const ModelInstance &instance, bool from_eye)
{
    using namespace shading;
    const PolygonModel &model = *instance.model;
    if (model.empty)
        return 0;
    // A ray sent from a surface of the model does not find the polygon it starts on.
    const ShadingStack &stack = shading_stack();
    const void *start = !from_eye && stack.level > 0 ? stack.entries[stack.level - 1].HitPart : nullptr;
    // With the hierarchy, the polygons whose boxes the ray cannot meet are left out: each would
    // fail its own box test, so the records are those of the whole walk.
    RayOfModel ray{model, instance.facing, from_eye, start, from_eye ? point() : E, {}, {}};
    if (!model.hierarchy) {
        for (std::uint32_t order = 0; order < model.polygon_count; ++order)
            walk(ray, order);
    } else if (instance.facing == FACING_FORCE) {
        // What `force` hands to the back depends on the order the walk meets the polygons in.
        thread_local std::vector<int> along;
        instances_along_ray(*model.hierarchy, ray.origin, I, along);
        for (int order : along)
            walk(ray, static_cast<std::uint32_t>(order));
    } else {
        nearest_entries(*model.hierarchy, ray.origin, I, nearest, &ray);
    }
    const Best &front = ray.front, &back = ray.back;
    const Best *chosen = nullptr;
    float entry = -FarDistance, exit = FarDistance;
    const bool has_front = front.polygon != nullptr, has_back = back.polygon != nullptr;
    switch (instance.facing) {
    case FACING_BOTH:
        if (has_front && has_back && front.distance < back.distance)
            chosen = &front, entry = float(front.distance), exit = float(back.distance);
        else if (has_back)
            chosen = &back, exit = float(back.distance);
        else if (has_front)
            chosen = &front, entry = float(front.distance);
        break;
    case FACING_RIGHT:
        if (has_back)
            chosen = &back, exit = float(back.distance);
        break;
    case FACING_FORCE:
        if (has_front)
            chosen = &front, entry = float(front.distance), exit = has_back ? float(back.distance) : FarDistance;
        break;
    default:
        if (has_front)
            chosen = &front, entry = float(front.distance);
        break;
    }
    if (!chosen)
        return 0;
    HitEntry = entry;
    HitExit = exit;
    HitPart = const_cast<ModelPolygon *>(chosen->polygon);
    slot_of(chosen->polygon) = {chosen->polygon, chosen->fan, chosen->weights};
    const short part = chosen->polygon->part;
    if (part >= 0 && static_cast<std::uint32_t>(part) < model.part_count && model.parts[part].registered)
        HitAttribute = model.parts[part].registered;
    return 2;
}

bool hit_fan(const ModelInstance &instance, int &fan, Weights &weights)
{
    const auto *polygon = static_cast<const ModelPolygon *>(shading::HitPart);
    if (!polygon) {
        fan = 0;
        return false;
    }
    const LastFan &last = slot_of(polygon);
    if (last.polygon == polygon) {
        fan = last.fan;
        weights = last.weights;
    } else if ((fan = fan_at(*instance.model, *polygon, shading::P, weights)) == 0) {
        fan = 2; // P just off the polygon: its first corner
        weights = {0, 0, 1};
    }
    return true;
}

void model_normal(const ModelInstance &instance, int &fan, Weights &weights)
{
    using namespace shading;
    const PolygonModel &model = *instance.model;
    if (!hit_fan(instance, fan, weights))
        return;
    const auto *polygon = static_cast<const ModelPolygon *>(HitPart);
    if (instance.normals == NORMALS_CONSTANT) {
        N = polygon->normal;
        return;
    }
    auto normal_of = [&](int i) -> const point & {
        return model.normals[model.corners[polygon->first_corner + static_cast<std::uint32_t>(i)].normal];
    };
    N = normalize(weights.alpha * normal_of(0) + weights.gamma * normal_of(fan - 1) + weights.beta * normal_of(fan));
}

void model_derivatives(const ModelInstance &instance)
{
    using namespace shading;
    const auto *polygon = static_cast<const ModelPolygon *>(HitPart);
    if (!polygon)
        return;
    const PolygonModel &model = *instance.model;
    dPdu = normalize(corner_position(model, *polygon, 1) - corner_position(model, *polygon, 0));
    dPdv = cross(N, dPdu);
}

int model_wire(const ModelInstance &instance, SegmentDrawer &drawer, bool layer_colours)
{
    const PolygonModel &model = *instance.model;
    int result = 1;
    std::vector<WireSegment> segments;
    for (std::uint32_t k = 0; k < model.polygon_count; ++k) {
        const ModelPolygon &polygon = model.polygons[k];
        if (layer_colours && polygon.part >= 0 && static_cast<std::uint32_t>(polygon.part) < model.part_count) {
            const PaletteColour c = dxf_palette(model.parts[polygon.part].colour_number);
            drawer.set_colour(c.r, c.g, c.b);
        }
        segments.clear();
        for (int j = 0; j < polygon.count; ++j)
            segments.push_back(
                {corner_position(model, polygon, j), corner_position(model, polygon, (j + 1) % polygon.count)});
        result = drawer.draw(static_cast<int>(segments.size()), segments.data());
    }
    return result;
}

} // namespace fotrel
