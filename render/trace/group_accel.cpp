#include "render/trace/group_accel.h"

#include "render/core/render_context.h"
#include "render/geometry/primitive_kinds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fotrel {
namespace {

// Called for every entry at every level of a build: kept inline.
[[gnu::always_inline]] inline void grow(BoundingBox &box, const BoundingBox &other)
{
    box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y), std::min(box.min.z, other.min.z)};
    box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y), std::max(box.max.z, other.max.z)};
}

BoundingBox empty_box()
{
    const float big = std::numeric_limits<float>::max();
    return {{big, big, big}, {-big, -big, -big}};
}

// A margin for the rounding of the hits computed against the box.
void pad(BoundingBox &box)
{
    const float largest = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                                    std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
    const float margin = 1e-5f * (1 + largest);
    box.min -= point(margin, margin, margin);
    box.max += point(margin, margin, margin);
}

using Entries = std::vector<GroupAccel::Entry>;

float centre(const BoundingBox &box, int axis)
{
    return axis == 0 ? box.min.x + box.max.x : axis == 1 ? box.min.y + box.max.y : box.min.z + box.max.z;
}

BoundingBox entries_box(const Entries &entries, int first, int count)
{
    BoundingBox box = empty_box();
    for (int i = first; i < first + count; ++i)
        grow(box, entries[static_cast<std::size_t>(i)].box);
    return box;
}

// Orders entries [first, first + count) so that the first count / 2 have the lower centres
// along the longest axis of their bounds; returns count / 2.
int split_at_median(Entries &entries, int first, int count)
{
    const BoundingBox box = entries_box(entries, first, count);
    const point extent = box.max - box.min;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    auto begin = entries.begin() + first;
    std::nth_element(begin, begin + count / 2, begin + count,
                     [axis](const auto &a, const auto &b) { return centre(a.box, axis) < centre(b.box, axis); });
    return count / 2;
}

float coordinate(const point &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Half the surface of a box: what the chance that a ray meets it is proportional to.
float half_area(const BoundingBox &box)
{
    const point e = box.max - box.min;
    return e.x * e.y + e.y * e.z + e.z * e.x;
}

constexpr int Bins = 16;

// The bin of a centre along an axis whose centres span [low, low + Bins / scale].
int bin_of(float centre_coordinate, float low, float scale)
{
    const float at = (centre_coordinate - low) * scale;
    return at >= float(Bins - 1) ? Bins - 1 : at > 0 ? static_cast<int>(at) : 0; // a NaN goes to bin 0
}

// Splits entries [first, first + count) in two where the surface-area heuristic finds the
// cheapest cut between bins of their centres along one axis: the sum over both parts of the
// part's entries times its box's surface. Returns the size of the first part, which holds the
// lower bins; a median split when no cut separates any entries.
int split_by_area(Entries &entries, int first, int count)
{
    BoundingBox centres = empty_box();
    for (int i = first; i < first + count; ++i) {
        const BoundingBox &b = entries[static_cast<std::size_t>(i)].box;
        const point c = b.min + b.max;
        grow(centres, {c, c});
    }
    float low[3], scale[3];
    bool spread[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = coordinate(centres.min, axis);
        const float width = coordinate(centres.max, axis) - low[axis];
        spread[axis] = width > 0 && std::isfinite(width);
        scale[axis] = spread[axis] ? float(Bins) / width : 0;
    }
    struct Bin {
        BoundingBox box = empty_box();
        int count = 0;
    } bins[3][Bins];
    // One pass over the entries fills the bins of all three axes.
    for (int i = first; i < first + count; ++i) {
        const BoundingBox &b = entries[static_cast<std::size_t>(i)].box;
        for (int axis = 0; axis < 3; ++axis) {
            Bin &bin = bins[axis][bin_of(centre(b, axis), low[axis], scale[axis])];
            ++bin.count;
            grow(bin.box, b);
        }
    }
    float best_cost = std::numeric_limits<float>::infinity();
    int best_axis = -1, best_bin = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (!spread[axis])
            continue;
        // The cost of cutting after bin k, for every k: the upper parts swept from the top.
        float upper_area[Bins];
        int upper_count[Bins];
        BoundingBox sweep = empty_box();
        int swept = 0;
        for (int k = Bins - 1; k > 0; --k) {
            grow(sweep, bins[axis][k].box);
            swept += bins[axis][k].count;
            upper_area[k] = half_area(sweep);
            upper_count[k] = swept;
        }
        sweep = empty_box();
        swept = 0;
        for (int k = 0; k < Bins - 1; ++k) {
            grow(sweep, bins[axis][k].box);
            swept += bins[axis][k].count;
            if (swept == 0 || upper_count[k + 1] == 0)
                continue;
            const float cost = half_area(sweep) * float(swept) + upper_area[k + 1] * float(upper_count[k + 1]);
            if (cost < best_cost) {
                best_cost = cost;
                best_axis = axis;
                best_bin = k;
            }
        }
    }
    if (best_axis < 0)
        return split_at_median(entries, first, count);
    const auto begin = entries.begin() + first;
    const auto middle = std::partition(begin, begin + count, [&](const GroupAccel::Entry &entry) {
        return bin_of(centre(entry.box, best_axis), low[best_axis], scale[best_axis]) <= best_bin;
    });
    return static_cast<int>(middle - begin);
}

void set_child(GroupAccel::Node &node, int slot, const BoundingBox &box, int child)
{
    node.min_x[slot] = box.min.x;
    node.min_y[slot] = box.min.y;
    node.min_z[slot] = box.min.z;
    node.max_x[slot] = box.max.x;
    node.max_y[slot] = box.max.y;
    node.max_z[slot] = box.max.z;
    node.child[slot] = child;
}

// Node levels split by the surface-area heuristic; below them the splits are medians, which
// quarter the entries at every level, so a tree of 32-bit counts is at most AreaLevels + 16
// levels deep.
constexpr int AreaLevels = 20;
// Fewer entries are split at their median: the bins' set-up would cost more than the split's
// quality can save.
constexpr int AreaMinimum = 16;

// Builds the tree in two passes over the same splits: the first chooses them (ordering the
// entries) and counts the nodes, the second allocates the nodes at once and fills them.
struct TreeBuilder {
    Entries &entries;
    GroupAccel *accel = nullptr; // null in the first pass
    std::vector<int> splits;     // each split's first part, in the order they are made
    std::size_t replayed = 0;
    std::size_t nodes = 0;

    int split(int first, int count, int level)
    {
        if (accel)
            return splits[replayed++];
        const int size = level < AreaLevels && count > AreaMinimum ? split_by_area(entries, first, count)
                                                                   : split_at_median(entries, first, count);
        splits.push_back(size);
        return size;
    }

    // A node over entries [first, first + count): up to four entries side by side, or the two
    // parts of a split, each split again when it holds more than one entry; a part of one entry
    // is that entry, a larger one a node below.
    int node(int first, int count, int level)
    {
        const int index = static_cast<int>(nodes++);
        if (accel)
            accel->nodes.emplace_back();
        int ranges[4][2];
        int parts = 0;
        auto add = [&](int begin, int size) {
            ranges[parts][0] = begin;
            ranges[parts][1] = size;
            ++parts;
        };
        if (count <= 4) {
            for (int i = 0; i < count; ++i)
                add(first + i, 1);
        } else {
            const int half = split(first, count, level);
            const int halves[2][2] = {{first, half}, {first + half, count - half}};
            for (const auto &part : halves) {
                if (part[1] == 1) {
                    add(part[0], 1);
                    continue;
                }
                const int quarter = split(part[0], part[1], level);
                add(part[0], quarter);
                add(part[0] + quarter, part[1] - quarter);
            }
        }
        for (int slot = 0; slot < 4; ++slot) {
            if (!accel) {
                if (slot < parts && ranges[slot][1] > 1)
                    node(ranges[slot][0], ranges[slot][1], level + 1);
                continue;
            }
            if (slot >= parts) {
                set_child(accel->nodes[static_cast<std::size_t>(index)], slot, BoundingBox{}, GroupAccel::Empty);
                continue;
            }
            const int begin = ranges[slot][0], size = ranges[slot][1];
            const BoundingBox box = entries_box(entries, begin, size);
            const int child =
                size == 1 ? -1 - entries[static_cast<std::size_t>(begin)].order : node(begin, size, level + 1);
            set_child(accel->nodes[static_cast<std::size_t>(index)], slot, box, child);
        }
        return index;
    }
};

// The hierarchy over the boxes of `nodes`, entries keyed by their position.
void build_boxes(GroupAccel &accel, const std::vector<const SceneNode *> &nodes)
{
    std::vector<std::optional<BoundingBox>> boxes(nodes.size());
    for (std::size_t order = 0; order < nodes.size(); ++order) {
        BoundingBox box;
        if (object_bounds(nodes[order], box)) {
            pad(box);
            boxes[order] = box;
        }
    }
    build_hierarchy(accel, boxes);
}

GroupAccel build_group(SceneInstance *first)
{
    GroupAccel accel;
    std::vector<const SceneNode *> objects;
    for (SceneInstance *instance = first; instance; instance = instance->next) {
        accel.ordered.push_back(instance);
        objects.push_back(instance->object);
    }
    build_boxes(accel, objects);
    return accel;
}

// The operands of the chain of one operation that `solid` heads, deepest first; empty unless
// every node of the chain has that operation.
std::vector<SceneNode *> chain_operands(SceneNode *solid)
{
    const short type = static_cast<short>(solid->type & ~NODE_OPENED);
    std::vector<SceneNode *> rights;
    SceneNode *node = solid;
    for (; node->type != NODE_PRIMITIVE && (node->type & ~NODE_OPENED) == type; node = node->left) {
        if (node->type & NODE_OPENED && node != solid)
            break; // a solid of its own inside the chain ends it
        if (!node->left)
            return {};
        if (node->right)
            rights.push_back(node->right);
    }
    std::vector<SceneNode *> operands{node};
    operands.insert(operands.end(), rights.rbegin(), rights.rend());
    return operands;
}

// Whether each solid of the chain `solid` heads has both operands: a solid without its second
// merges nothing, which empties an intersection.
bool every_solid_has_two(const SceneNode *solid, std::size_t operands)
{
    std::size_t solids = 0;
    for (const SceneNode *node = solid; node && node->type != NODE_PRIMITIVE; node = node->left, ++solids)
        if (!node->left || !node->right)
            return false;
    return solids + 1 == operands;
}

// Chains of the solids of one object, found below `object`.
void build_chains(SceneNode *object)
{
    std::vector<SceneNode *> pending{object};
    while (!pending.empty()) {
        SceneNode *node = pending.back();
        pending.pop_back();
        // A chain met again (the object is instanced in several groups) was built with all
        // that lies below it.
        if (!node || node->type == NODE_PRIMITIVE || render_context().chains.contains(node))
            continue;
        const short type = static_cast<short>(node->type & ~NODE_OPENED);
        if (type == NODE_UNION || type == NODE_PRIMITIVE_SOLID || type == NODE_DIFFERENCE ||
            type == NODE_INTERSECTION) {
            std::vector<SceneNode *> operands = chain_operands(node);
            const bool leaves_only = type == NODE_INTERSECTION && operands.size() >= 2 &&
                                     every_solid_has_two(node, operands.size()) &&
                                     std::all_of(operands.begin(), operands.end(), plain_primitive);
            if (operands.size() >= ChainMinimum || leaves_only) {
                ChainAccel chain{type, operands, {}, leaves_only, std::nullopt};
                build_boxes(chain.boxes, {operands.begin(), operands.end()});
                if (leaves_only)
                    chain.hull = cut_hull(operands);
                render_context().chains.emplace(node, std::move(chain));
                for (SceneNode *operand : operands)
                    pending.push_back(operand);
                continue;
            }
        }
        pending.push_back(node->left);
        pending.push_back(node->right);
    }
}

// The ray of a query, with its inverse direction worked out once for all the boxes it meets.
struct RayQuery {
    float origin[3];
    float inverse[3];
    bool parallel[3];

    RayQuery(const point &E, const point &I) : origin{E.x, E.y, E.z}, inverse{}, parallel{I.x == 0, I.y == 0, I.z == 0}
    {
        const float direction[3] = {I.x, I.y, I.z};
        for (int axis = 0; axis < 3; ++axis)
            inverse[axis] = parallel[axis] ? 0 : 1 / direction[axis];
    }
};

// Whether the ray meets one box for some t >= 0: per axis the slab's distances
// (low - E) / I and (high - E) / I, swapped when the first is greater, raise the latest entry
// and lower the earliest exit (a distance that is not a number changes neither); a ray
// parallel to an axis must start within that slab. This is the test of an entry's box.
//
// The node boxes are tested with `covering`: a distance that is not a number (a face through
// E with an infinite inverse) lifts the whole axis, so that a node is met wherever one of its
// entries is, whichever way that number would have swapped the entry's distances.
template <bool Covering>
bool meets_box(const float low[3], const float high[3], const RayQuery &ray)
{
    float near = 0, far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (ray.parallel[axis]) {
            if (ray.origin[axis] < low[axis] || ray.origin[axis] > high[axis])
                return false;
            continue;
        }
        float t1 = (low[axis] - ray.origin[axis]) * ray.inverse[axis];
        float t2 = (high[axis] - ray.origin[axis]) * ray.inverse[axis];
        if (Covering && (std::isnan(t1) || std::isnan(t2)))
            continue;
        if (t1 > t2)
            std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
    }
    return !(near > far);
}

// The slots of a node the ray meets, as bits 0 to 3: the exact test for the entries' slots,
// the covering one for the nodes'.
unsigned meets(const GroupAccel::Node &node, const RayQuery &ray)
{
    unsigned mask = 0;
    for (int slot = 0; slot < 4; ++slot) {
        const float low[3] = {node.min_x[slot], node.min_y[slot], node.min_z[slot]};
        const float high[3] = {node.max_x[slot], node.max_y[slot], node.max_z[slot]};
        const bool met = node.child[slot] >= 0 ? meets_box<true>(low, high, ray) : meets_box<false>(low, high, ray);
        mask |= met ? 1u << slot : 0u;
    }
    return mask;
}

#if defined(__SSE2__)
// A regular ray (nearly every ray) against four boxes at once. No distance can fail to be a
// number, so the exact test covers the entries of a node as well, and each lane goes through the
// operations of the test of its box alone: min(a, b) and max(a, b) give b unless a is below
// (above) it, so min(t2, t1) and max(t1, t2) are the swapped pair, and the running bounds take
// what the one-box test takes.
struct RegularRay {
    __m128 origin[3], inverse[3];

    /// The ray E + t I, with the three divisions of RayQuery in one. False, and nothing set,
    /// when the ray is not regular: a component of I is 0, or an inverse or an origin
    /// coordinate is not finite, so that a slab distance of a box could fail to be a number.
    bool take(const point &E, const point &I)
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 direction = _mm_set_ps(1, I.z, I.y, I.x);
        const __m128 start = _mm_set_ps(0, E.z, E.y, E.x);
        const __m128 inverted = _mm_div_ps(_mm_set1_ps(1), direction);
        // x - x is 0 exactly when x is finite; a component of 0 has an infinite inverse.
        const __m128 finite = _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(inverted, inverted), zero),
                                         _mm_cmpeq_ps(_mm_sub_ps(start, start), zero));
        if (_mm_movemask_ps(finite) != 0xf)
            return false;
        origin[0] = _mm_shuffle_ps(start, start, _MM_SHUFFLE(0, 0, 0, 0));
        origin[1] = _mm_shuffle_ps(start, start, _MM_SHUFFLE(1, 1, 1, 1));
        origin[2] = _mm_shuffle_ps(start, start, _MM_SHUFFLE(2, 2, 2, 2));
        inverse[0] = _mm_shuffle_ps(inverted, inverted, _MM_SHUFFLE(0, 0, 0, 0));
        inverse[1] = _mm_shuffle_ps(inverted, inverted, _MM_SHUFFLE(1, 1, 1, 1));
        inverse[2] = _mm_shuffle_ps(inverted, inverted, _MM_SHUFFLE(2, 2, 2, 2));
        return true;
    }
};

inline __m128 slab_entry(__m128 low, __m128 high, __m128 origin, __m128 inverse, __m128 near, __m128 &far)
{
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(low, origin), inverse);
    const __m128 t2 = _mm_mul_ps(_mm_sub_ps(high, origin), inverse);
    far = _mm_min_ps(_mm_max_ps(t1, t2), far);
    return _mm_max_ps(_mm_min_ps(t2, t1), near);
}

inline unsigned meets(const GroupAccel::Node &node, const RegularRay &ray)
{
    __m128 far = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 near = _mm_setzero_ps();
    near = slab_entry(_mm_load_ps(node.min_x), _mm_load_ps(node.max_x), ray.origin[0], ray.inverse[0], near, far);
    near = slab_entry(_mm_load_ps(node.min_y), _mm_load_ps(node.max_y), ray.origin[1], ray.inverse[1], near, far);
    near = slab_entry(_mm_load_ps(node.min_z), _mm_load_ps(node.max_z), ray.origin[2], ray.inverse[2], near, far);
    return ~static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(near, far))) & 0xfu;
}

// The same test, with the distance at which the ray enters each box.
inline unsigned meets(const GroupAccel::Node &node, const RegularRay &ray, float entry[4])
{
    __m128 far = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 near = _mm_setzero_ps();
    near = slab_entry(_mm_load_ps(node.min_x), _mm_load_ps(node.max_x), ray.origin[0], ray.inverse[0], near, far);
    near = slab_entry(_mm_load_ps(node.min_y), _mm_load_ps(node.max_y), ray.origin[1], ray.inverse[1], near, far);
    near = slab_entry(_mm_load_ps(node.min_z), _mm_load_ps(node.max_z), ray.origin[2], ray.inverse[2], near, far);
    _mm_storeu_ps(entry, near);
    return ~static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(near, far))) & 0xfu;
}
#endif

std::unordered_map<const SceneInstance *, GroupAccel> &table() { return render_context().accelerations; }

} // namespace

bool plain_primitive(const SceneNode *leaf)
{
    if (!leaf || leaf->type != NODE_PRIMITIVE || !leaf->descriptor || leaf->descriptor->group)
        return false;
    for (const t_rayprimitivetbl *(*kind)() : {mode_kind, dxf_kind, vni_kind})
        if (leaf->descriptor == kind())
            return false;
    return !leaf->attributes || (!leaf->attributes->hit && !leaf->attributes->bound);
}

namespace {

bool has_nan(const BoundingBox &box);

// Hands every leaf below `node` to `visit` until it returns false, and then returns false.
template <class Visit>
bool all_leaves(const SceneNode *node, Visit visit)
{
    std::vector<const SceneNode *> pending{node};
    while (!pending.empty()) {
        const SceneNode *current = pending.back();
        pending.pop_back();
        if (!current)
            continue;
        if (current->type == NODE_PRIMITIVE) {
            if (!visit(*current))
                return false;
            continue;
        }
        pending.push_back(current->left);
        pending.push_back(current->right);
    }
    return true;
}

// The box around every leaf below `node`: what a union or a primitive solid can report.
bool every_leaf_bounds(const SceneNode *node, BoundingBox &box)
{
    box = empty_box();
    const bool bounded = all_leaves(node, [&box](const SceneNode &leaf) {
        BoundingBox own;
        if (!leaf.descriptor->bounds || !leaf.descriptor->bounds(leaf.instance, own))
            return false;
        grow(box, own);
        return true;
    });
    return bounded && box.min.x <= box.max.x; // an empty solid has nothing to hit, but no box either
}

// Whether a metaball element lies below `node`: the solid that holds it turns the elements'
// fields into surfaces of their own, which lie anywhere within the elements' boxes.
bool has_metaballs(const SceneNode *node)
{
    return !all_leaves(node, [](const SceneNode &leaf) { return !(leaf.descriptor && leaf.descriptor->group); });
}

// Every event a difference keeps lies within the span of its first operand, and every event an
// intersection keeps within the span of each of its operands: their boxes bound the solid, so
// an operand without one (a cut, a plane) does not leave the solid without a box. The tree
// holds no metaball element, nor do its subtrees, so this is asked only once.
bool metaball_free_bounds(const SceneNode *node, BoundingBox &box)
{
    if (!node || node->type == NODE_PRIMITIVE)
        return every_leaf_bounds(node, box);
    const auto type = static_cast<short>(node->type & ~NODE_OPENED);
    // The left operands of a solid of one operation, down to the first of its chain.
    const auto same_chain = [type](const SceneNode *n) {
        return n && n->type != NODE_PRIMITIVE && (n->type & ~NODE_OPENED) == type;
    };
    if (type == NODE_DIFFERENCE) {
        const SceneNode *first = node;
        while (same_chain(first))
            first = first->left;
        return metaball_free_bounds(first, box);
    }
    if (type != NODE_INTERSECTION)
        return every_leaf_bounds(node, box);
    const float big = std::numeric_limits<float>::max();
    BoundingBox common{{-big, -big, -big}, {big, big, big}};
    bool bounded = false;
    const auto narrow = [&](const SceneNode *operand) {
        BoundingBox own;
        if (!metaball_free_bounds(operand, own) || has_nan(own))
            return;
        bounded = true;
        common.min = {std::max(common.min.x, own.min.x), std::max(common.min.y, own.min.y),
                      std::max(common.min.z, own.min.z)};
        common.max = {std::min(common.max.x, own.max.x), std::min(common.max.y, own.max.y),
                      std::min(common.max.z, own.max.z)};
    };
    const SceneNode *bottom = node;
    for (; same_chain(bottom); bottom = bottom->left)
        if (bottom->right)
            narrow(bottom->right);
    narrow(bottom);
    box = common;
    return bounded && box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

} // namespace

// A solid with metaball elements is bounded by all its leaves.
bool object_bounds(const SceneNode *node, BoundingBox &box)
{
    return has_metaballs(node) ? every_leaf_bounds(node, box) : metaball_free_bounds(node, box);
}

namespace {

// A box with a coordinate that is not a number bounds nothing: its object is visited by every ray.
bool has_nan(const BoundingBox &box)
{
    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    return std::any_of(std::begin(values), std::end(values), [](float v) { return std::isnan(v); });
}

} // namespace

void build_hierarchy(GroupAccel &accel, const std::vector<std::optional<BoundingBox>> &boxes)
{
    Entries entries;
    for (int order = 0; order < static_cast<int>(boxes.size()); ++order) {
        const auto &box = boxes[static_cast<std::size_t>(order)];
        if (box)
            entries.push_back({*box, order});
        else
            accel.unbounded.push_back(order);
    }
    build_hierarchy(accel, std::move(entries));
}

void build_hierarchy(GroupAccel &accel, std::vector<GroupAccel::Entry> entries)
{
    const auto unbounded = std::stable_partition(entries.begin(), entries.end(),
                                                 [](const GroupAccel::Entry &entry) { return !has_nan(entry.box); });
    for (auto entry = unbounded; entry != entries.end(); ++entry)
        accel.unbounded.push_back(entry->order);
    std::sort(accel.unbounded.begin(), accel.unbounded.end());
    entries.erase(unbounded, entries.end());
    if (entries.empty())
        return;
    const int count = static_cast<int>(entries.size());
    TreeBuilder builder{entries, nullptr, {}, 0, 0};
    builder.node(0, count, 0);
    accel.nodes.reserve(builder.nodes);
    builder.accel = &accel;
    builder.nodes = 0;
    builder.node(0, count, 0);
}

void forget_acceleration()
{
    RenderContext &context = render_context();
    context.numbered_groups.clear();
    table().clear();
    context.chains.clear();
    context.scene.scene_group.accel = nullptr; // the one linked record not made by ri_alloc
    context.scene.scene_group.cursor_index = 0;
}

void clear_acceleration()
{
    RenderContext &context = render_context();
    for (auto &[solid, chain] : context.chains)
        const_cast<SceneNode *>(solid)->chain = nullptr;
    for (SceneGroup *group : context.numbered_groups) {
        group->accel = nullptr;
        group->cursor_index = 0;
    }
    forget_acceleration();
}

void build_acceleration()
{
    RenderContext &context = render_context();
    clear_acceleration();
    auto number = [&context](SceneGroup *group) {
        if (group->cursor_index == 0) {
            context.numbered_groups.push_back(group);
            group->cursor_index = static_cast<int>(context.numbered_groups.size());
        }
    };
    std::vector<SceneGroup *> groups{&context.scene.scene_group};
    std::unordered_set<const SceneGroup *> seen{&context.scene.scene_group};
    for (SceneGroup *group = context.scene.free_groups; group; group = group->next)
        if (seen.insert(group).second)
            groups.push_back(group);
    while (!groups.empty()) {
        SceneGroup *group = groups.back();
        groups.pop_back();
        number(group);
        std::size_t count = 0;
        for (const SceneInstance *instance = group->instances; instance; instance = instance->next) {
            ++count;
            build_chains(instance->object);
            // The objects of this group have their own groups of lights and mirrors.
            if (SceneGroup *block = instance->object->group) {
                number(block);
                for (SceneGroup *sub = block->chain; sub; sub = sub->next)
                    if (seen.insert(sub).second)
                        groups.push_back(sub);
            }
        }
        if (count >= AccelMinimum && !table().contains(group->instances))
            table().emplace(group->instances, build_group(group->instances));
    }
    for (SceneGroup *group : context.numbered_groups) {
        auto found = table().find(group->instances);
        group->accel = found == table().end() ? nullptr : &found->second;
    }
    for (auto &[solid, chain] : context.chains)
        const_cast<SceneNode *>(solid)->chain = &chain;
}

namespace {

// Asks for both cache lines of a node the walk is going to test.
inline void prefetch(const GroupAccel::Node &node)
{
#if defined(__SSE2__)
    const char *bytes = reinterpret_cast<const char *>(&node);
    _mm_prefetch(bytes, _MM_HINT_T0);
    _mm_prefetch(bytes + 64, _MM_HINT_T0);
#else
    (void)node;
#endif
}

// The entries of the boxes `ray` meets, by a walk down the nodes whose boxes it meets.
template <class Ray>
void collect(const GroupAccel &accel, const Ray &ray, std::vector<int> &orders)
{
    // The tree is at most AreaLevels + 16 levels deep, and the stack holds at most three
    // siblings per level.
    int stack[3 * (AreaLevels + 16) + 1];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const GroupAccel::Node &node = accel.nodes[static_cast<std::size_t>(stack[--depth])];
        for (unsigned mask = meets(node, ray); mask; mask &= mask - 1) {
            const int child = node.child[std::countr_zero(mask)];
            if (child >= 0) {
                prefetch(accel.nodes[static_cast<std::size_t>(child)]);
                stack[depth++] = child;
            } else if (child != GroupAccel::Empty) {
                orders.push_back(-1 - child);
            }
        }
    }
}

} // namespace

void instances_along_ray(const GroupAccel &accel, const point &E, const point &I, std::vector<int> &orders)
{
    orders.assign(accel.unbounded.begin(), accel.unbounded.end());
    if (!accel.nodes.empty()) {
#if defined(__SSE2__)
        RegularRay regular;
        if (regular.take(E, I))
            collect(accel, regular, orders);
        else
#endif
            collect(accel, RayQuery(E, I), orders);
    }
    if (orders.size() > 1)
        std::sort(orders.begin(), orders.end());
}

void nearest_entries(const GroupAccel &accel, const point &E, const point &I, EntryVisitor visit, void *context)
{
    float bound = std::numeric_limits<float>::infinity();
    for (int order : accel.unbounded)
        bound = visit(context, order);
    if (accel.nodes.empty())
        return;
#if defined(__SSE2__)
    if (RegularRay ray; ray.take(E, I)) {
        // The distances of boxes and entries are both rounded: a box is skipped only when it
        // starts clearly beyond the bound.
        const auto beyond = [&bound](float near) { return near > bound + 1e-4f * bound + 1e-6f; };
        struct Pending {
            float near;
            int child;
        };
        // As in `collect`, at most three siblings wait per level of the tree.
        Pending stack[3 * (AreaLevels + 16) + 1];
        int depth = 0;
        stack[depth++] = {0, 0};
        while (depth > 0) {
            const Pending pending = stack[--depth];
            if (beyond(pending.near))
                continue;
            if (pending.child < 0) {
                bound = visit(context, -1 - pending.child);
                continue;
            }
            const GroupAccel::Node &node = accel.nodes[static_cast<std::size_t>(pending.child)];
            float entry[4];
            Pending met[4];
            int count = 0;
            for (unsigned mask = meets(node, ray, entry); mask; mask &= mask - 1) {
                const int slot = std::countr_zero(mask);
                if (node.child[slot] == GroupAccel::Empty || beyond(entry[slot]))
                    continue;
                // Kept farthest first, so that the nearest is taken next.
                int at = count++;
                for (; at > 0 && met[at - 1].near < entry[slot]; --at)
                    met[at] = met[at - 1];
                met[at] = {entry[slot], node.child[slot]};
            }
            for (int k = 0; k < count; ++k) {
                if (met[k].child >= 0)
                    prefetch(accel.nodes[static_cast<std::size_t>(met[k].child)]);
                stack[depth++] = met[k];
            }
        }
        return;
    }
#endif
    thread_local std::vector<int> orders;
    orders.clear();
    collect(accel, RayQuery(E, I), orders);
    std::sort(orders.begin(), orders.end());
    for (int order : orders)
        visit(context, order);
}

} // namespace fotrel
