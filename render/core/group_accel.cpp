/*
 * Narrows the objects a ray has to be tested against by sorting their boxes into binary trees.
 * build_acceleration walks the groups reachable from the scene and stores, in the render context,
 * a tree for each large group, keyed by its first instance, and one for each long union chain,
 * keyed by its top solid. During tracing, acceleration and chain_acceleration look these up, and
 * instances_along_ray walks a tree and returns positions in list order. The tables hold plain
 * pointers into the scene, so they must be rebuilt when it changes and emptied before its records
 * are freed.
 */
#include "render/core/group_accel.h"

#include "render/core/render_context.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace fotrel {
namespace {

void grow(BoundingBox &box, const BoundingBox &other)
{
    box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y), std::min(box.min.z, other.min.z)};
    box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y), std::max(box.max.z, other.max.z)};
}

BoundingBox empty_box()
{
    // Inside out on purpose: the first box grown into it replaces every bound, and a box that
    // nothing was added to is recognised by min > max.
    const float big = std::numeric_limits<float>::max();
    return {{big, big, big}, {-big, -big, -big}};
}

// A margin for the rounding of the hits computed against the box.
void pad(BoundingBox &box)
{
    const float largest = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                                    std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
    // Relative to the largest coordinate, as float rounding is: a box reaching to 99 is widened by
    // 0.001 on each side. The 1 keeps a margin for boxes near the origin, and flat boxes gain some
    // thickness.
    const float margin = 1e-5f * (1 + largest);
    box.min -= point(margin, margin, margin);
    box.max += point(margin, margin, margin);
}

float centre(const BoundingBox &box, int axis)
{
    // Twice the centre, which is enough because the values are only compared with each other.
    return axis == 0 ? box.min.x + box.max.x : axis == 1 ? box.min.y + box.max.y : box.min.z + box.max.z;
}

// Splits entries [first, first + count) at the middle of their longest axis.
int build_node(GroupAccel &accel, int first, int count)
{
    // Kept as an index, not a reference, because the recursive calls append to `nodes` and may
    // move its storage.
    const int index = static_cast<int>(accel.nodes.size());
    accel.nodes.emplace_back();
    BoundingBox box = empty_box();
    for (int i = first; i < first + count; ++i)
        grow(box, accel.entries[i].box);
    accel.nodes[index].box = box;
    if (count <= 4) {
        accel.nodes[index].first = first;
        accel.nodes[index].count = count;
        return index;
    }
    const point extent = box.max - box.min;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    auto begin = accel.entries.begin() + first;
    // Splits by count rather than by position, so both halves shrink even when all centres
    // coincide: 9 entries become 4 and 5, then 5 becomes 2 and 3. The entries change places here,
    // which is why each carries its list order.
    std::nth_element(begin, begin + count / 2, begin + count, [axis](const auto &a, const auto &b) {
        return centre(a.box, axis) < centre(b.box, axis);
    });
    // The left half must be built first: its root then lands at index + 1, where
    // instances_along_ray expects it, and only the right child needs storing.
    build_node(accel, first, count / 2);
    const int right = build_node(accel, first + count / 2, count - count / 2);
    accel.nodes[index].right = right;
    return index;
}

// The hierarchy over the boxes of `nodes`, entries keyed by their position.
void build_boxes(GroupAccel &accel, const std::vector<const SceneNode *> &nodes)
{
    for (int order = 0; order < static_cast<int>(nodes.size()); ++order) {
        BoundingBox box;
        if (object_bounds(nodes[static_cast<std::size_t>(order)], box)) {
            pad(box);
            accel.entries.push_back({box, order});
        } else {
            // Without a box nothing can rule the object out, so it is handed to every ray.
            accel.unbounded.push_back(order);
        }
    }
    if (!accel.entries.empty())
        build_node(accel, 0, static_cast<int>(accel.entries.size()));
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
    // Walks down the left operands and gathers the right ones on the way. For ((a + b) + c) it
    // collects c, b and stops at a, so reversing the list gives a, b, c, the order in which the
    // plain walk merges them.
    const short type = static_cast<short>(solid->type & ~NODE_OPENED);
    std::vector<SceneNode *> rights;
    SceneNode *node = solid;
    for (; node->type != NODE_PRIMITIVE && (node->type & ~NODE_OPENED) == type; node = node->left) {
        if (node->type & NODE_OPENED && node != solid)
            break; // a solid of its own inside the chain ends it
        // The empty list is shorter than ChainMinimum, so build_chains leaves such a solid to the
        // plain walk.
        if (!node->left)
            return {};
        if (node->right)
            rights.push_back(node->right);
    }
    std::vector<SceneNode *> operands{node};
    operands.insert(operands.end(), rights.rbegin(), rights.rend());
    return operands;
}

// Chains of the solids of one object, found below `object`.
void build_chains(SceneNode *object)
{
    std::vector<SceneNode *> pending{object};
    while (!pending.empty()) {
        SceneNode *node = pending.back();
        pending.pop_back();
        if (!node || node->type == NODE_PRIMITIVE)
            continue;
        const short type = static_cast<short>(node->type & ~NODE_OPENED);
        if ((type == NODE_UNION || type == NODE_PRIMITIVE_SOLID) && !render_context().chains.contains(node)) {
            std::vector<SceneNode *> operands = chain_operands(node);
            if (operands.size() >= ChainMinimum) {
                ChainAccel chain{type, operands, {}};
                build_boxes(chain.boxes, {operands.begin(), operands.end()});
                render_context().chains.emplace(node, std::move(chain));
                // Continuing with the operands passes over the inner solids of this chain, which
                // it already covers, but still finds long chains nested inside an operand.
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

    RayQuery(const point &E, const point &I)
        : origin{E.x, E.y, E.z}, inverse{}, parallel{I.x == 0, I.y == 0, I.z == 0}
    {
        const float direction[3] = {I.x, I.y, I.z};
        // A zero component would give an infinite inverse, and infinity times a zero distance is
        // NaN. meets tests such axes by position alone and does not read the 0 stored here.
        for (int axis = 0; axis < 3; ++axis)
            inverse[axis] = parallel[axis] ? 0 : 1 / direction[axis];
    }
};

// Whether the ray E + t I meets the box for some t >= 0.
bool meets(const BoundingBox &box, const RayQuery &ray)
{
    const float low[3] = {box.min.x, box.min.y, box.min.z}, high[3] = {box.max.x, box.max.y, box.max.z};
    // Starting at 0 rejects boxes behind the origin. With origin 0 and direction 2, a box from 4
    // to 6 gives t from 2 to 3, a hit; one from -6 to -4 gives -3 to -2, so far falls below near.
    float near = 0, far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (ray.parallel[axis]) {
            if (ray.origin[axis] < low[axis] || ray.origin[axis] > high[axis])
                return false;
            continue;
        }
        float t1 = (low[axis] - ray.origin[axis]) * ray.inverse[axis];
        float t2 = (high[axis] - ray.origin[axis]) * ray.inverse[axis];
        // A negative direction reaches the high side first.
        if (t1 > t2)
            std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far)
            return false;
    }
    return true;
}

std::unordered_map<const SceneInstance *, GroupAccel> &table()
{
    return render_context().accelerations;
}

} // namespace

bool object_bounds(const SceneNode *node, BoundingBox &box)
{
    // Joins the boxes of all leaves whatever the operation, so a difference or intersection may
    // get a larger box than it needs, but not a smaller one. On false, `box` may hold a partial
    // result and must not be used.
    box = empty_box();
    std::vector<const SceneNode *> pending{node};
    while (!pending.empty()) {
        const SceneNode *current = pending.back();
        pending.pop_back();
        if (!current)
            continue;
        if (current->type == NODE_PRIMITIVE) {
            BoundingBox leaf;
            // One leaf without bounds leaves the whole object without a box.
            if (!current->descriptor->bounds || !current->descriptor->bounds(current->instance, leaf))
                return false;
            grow(box, leaf);
            continue;
        }
        pending.push_back(current->left);
        pending.push_back(current->right);
    }
    return box.min.x <= box.max.x; // an empty solid has nothing to hit, but no box either
}

void build_acceleration()
{
    RenderContext &context = render_context();
    table().clear();
    context.chains.clear();
    std::vector<const SceneGroup *> groups{&context.scene.scene_group};
    // Groups can be reached by several paths; each is queued once, which also ends the walk if
    // they refer to each other.
    std::unordered_set<const SceneGroup *> seen{&context.scene.scene_group};
    for (const SceneGroup *group = context.scene.free_groups; group; group = group->next)
        if (seen.insert(group).second)
            groups.push_back(group);
    while (!groups.empty()) {
        const SceneGroup *group = groups.back();
        groups.pop_back();
        std::size_t count = 0;
        for (const SceneInstance *instance = group->instances; instance; instance = instance->next) {
            ++count;
            build_chains(instance->object);
            // The objects of this group have their own groups of lights and mirrors.
            if (const SceneGroup *block = instance->object->group)
                for (const SceneGroup *sub = block->chain; sub; sub = sub->next)
                    if (seen.insert(sub).second)
                        groups.push_back(sub);
        }
        if (count >= AccelMinimum && !table().contains(group->instances))
            table().emplace(group->instances, build_group(group->instances));
    }
}

const GroupAccel *acceleration(const SceneInstance *first)
{
    // The pointer returned stays valid until the table is cleared, as the map does not move its
    // elements.
    auto found = table().find(first);
    return found == table().end() ? nullptr : &found->second;
}

const ChainAccel *chain_acceleration(const SceneNode *solid)
{
    const auto &chains = render_context().chains;
    if (chains.empty())
        return nullptr;
    auto found = chains.find(solid);
    return found == chains.end() ? nullptr : &found->second;
}

void instances_along_ray(const GroupAccel &accel, const point &E, const point &I, std::vector<int> &orders)
{
    // Replaces what the caller's buffer held but can reuse its storage from ray to ray.
    orders.assign(accel.unbounded.begin(), accel.unbounded.end());
    const RayQuery ray(E, I);
    if (!accel.nodes.empty()) {
        int stack[64];
        int depth = 0;
        stack[depth++] = 0;
        while (depth > 0) {
            const GroupAccel::Node &node = accel.nodes[stack[--depth]];
            if (!meets(node.box, ray))
                continue;
            if (node.count > 0) {
                for (int i = node.first; i < node.first + node.count; ++i)
                    if (meets(accel.entries[i].box, ray))
                        orders.push_back(accel.entries[i].order);
                continue;
            }
            if (depth + 2 > 64)
                continue; // the hierarchy is balanced: 64 levels hold any group
            stack[depth++] = node.right;
            // The node's own index plus 1 is its left child, by the build order in build_node.
            stack[depth++] = static_cast<int>(&node - accel.nodes.data()) + 1;
        }
    }
    // The tree yields positions in spatial order. Sorting restores list order, on which the choice
    // between equal hits and the order of merging depend.
    std::sort(orders.begin(), orders.end());
}

} // namespace fotrel
