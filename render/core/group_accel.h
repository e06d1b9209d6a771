// The instances of a group sorted into a bounding-volume hierarchy of their objects' camera-space
// boxes, so that a ray is tested only against the objects its path can reach. Built when a render
// is prepared; read-only while it runs. The tracer still takes the instances it finds in the
// group's list order, so every hit, and the order of equal hits, is that of the plain walk.
#pragma once

#include "fotrel/primitive.h"
#include "render/core/scene.h"

#include <unordered_map>
#include <vector>

namespace fotrel {

struct GroupAccel {
    struct Entry {
        BoundingBox box;
        int order; // position in the group's list
    };
    struct Node {
        BoundingBox box;
        int first = 0, count = 0; // a leaf's entries; 0 for an inner node
        int right = 0;            // inner nodes: the right child (the left one follows)
    };
    std::vector<SceneInstance *> ordered; // the group's instances in list order
    std::vector<int> unbounded;           // orders of the objects without a box
    std::vector<Entry> entries;
    std::vector<Node> nodes;
};

/// A long chain of one union or primitive solid (an n-ary solid) with its operands in a
/// hierarchy of their boxes. Regrouping these operations does not change their result, so the
/// operands the ray can meet are merged in chain order and the rest are skipped.
struct ChainAccel {
    short type;                        // NODE_UNION or NODE_PRIMITIVE_SOLID
    std::vector<SceneNode *> operands; // in chain order: the deepest left operand first
    GroupAccel boxes;                  // the operands' boxes; `ordered` is not used
};

/// Chains with fewer operands are walked plainly.
inline constexpr std::size_t ChainMinimum = 16;

/// The chain hierarchy of a solid, or null.
const ChainAccel *chain_acceleration(const SceneNode *solid);

/// Groups with fewer instances are walked plainly.
inline constexpr std::size_t AccelMinimum = 8;

/// Builds the hierarchy of every group the scene can trace a ray through.
void build_acceleration();

/// The hierarchy of the group whose instance list starts at `first`, or null.
const GroupAccel *acceleration(const SceneInstance *first);

/// The list orders of the instances (or chain operands) whose boxes the ray E + t I (t >= 0)
/// meets, and of the unbounded ones, ascending.
void instances_along_ray(const GroupAccel &accel, const point &E, const point &I, std::vector<int> &orders);

/// A camera-space box around everything the object's tree can report; false when it has none.
bool object_bounds(const SceneNode *node, BoundingBox &box);

} // namespace fotrel
