// The instances of a group sorted into a bounding-volume hierarchy of their objects' camera-space
// boxes, so that a ray is tested only against the objects its path can reach. Built when a render
// is prepared; read-only while it runs. The tracer still takes the instances it finds in the
// group's list order, so every hit, and the order of equal hits, is that of the plain walk.
#pragma once

#include "fotrel/primitive.h"
#include "render/scene/scene.h"
#include "render/trace/cut_hull.h"

#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace fotrel {

struct GroupAccel {
    struct Entry {
        BoundingBox box;
        int order; // position in the group's list
    };
    /// Four children side by side, so that one ray is tested against all four boxes at once.
    /// A child is another node (its index, >= 0), an entry (-1 - its order) or empty. A node
    /// fills two cache lines.
    struct alignas(64) Node {
        float min_x[4], min_y[4], min_z[4];
        float max_x[4], max_y[4], max_z[4];
        int child[4];
    };
    static constexpr int Empty = std::numeric_limits<int>::min();
    std::vector<SceneInstance *> ordered; // the group's instances in list order
    std::vector<int> unbounded;           // orders of the objects without a box
    std::vector<Node> nodes;              // the root first
};

/// A long chain of one operation (an n-ary solid) with its operands in a hierarchy of their
/// boxes: the operands the ray can meet are merged in chain order and the rest are skipped. An
/// operand a ray does not meet adds nothing to a union or a primitive solid, takes nothing from a
/// difference and empties an intersection.
struct ChainAccel {
    short type;                        // NODE_UNION, NODE_PRIMITIVE_SOLID, NODE_DIFFERENCE, NODE_INTERSECTION
    std::vector<SceneNode *> operands; // in chain order: the deepest left operand first
    GroupAccel boxes;                  // the operands' boxes; `ordered` is not used
    /// An intersection of plain primitives only (see `plain_primitive`), whatever its length.
    bool leaves_only = false;
    /// The box of an intersection of cuts, or of cuts and cylinders, for the rays it speaks for.
    std::optional<CutHull> hull;
};

/// Whether a leaf is a primitive whose span along a ray is all that finding it does: not a
/// metaball element or a model (whose parts carry records of their own), and without a hit
/// shader or a bound of its own.
bool plain_primitive(const SceneNode *leaf);

/// Chains with fewer operands are walked plainly. Four already pay: a ray through a blob or a
/// small union usually meets only some of its operands' boxes.
inline constexpr std::size_t ChainMinimum = 4;

/// The chain hierarchy of a solid, or null.
inline const ChainAccel *chain_acceleration(const SceneNode *solid) { return solid->chain; }

/// Groups with fewer instances are walked plainly.
inline constexpr std::size_t AccelMinimum = 8;

/// Builds the hierarchy of every group the scene can trace a ray through and links the scene's
/// groups and solids to theirs; numbers the groups whose lighting cursors a thread keeps.
void build_acceleration();

/// Drops every hierarchy and the links to them: rays take the plain walk.
void clear_acceleration();
/// Drops every hierarchy when the records linked to them are freed, without touching those.
void forget_acceleration();

/// The hierarchy of the group's instance list, or null.
inline const GroupAccel *acceleration(const SceneGroup *group) { return group->accel; }

/// The list orders of the instances (or chain operands) whose boxes the ray E + t I (t >= 0)
/// meets, and of the unbounded ones, ascending.
void instances_along_ray(const GroupAccel &accel, const point &E, const point &I, std::vector<int> &orders);

/// Receives an entry's list order and returns the distance beyond which no entry is wanted.
using EntryVisitor = float (*)(void *context, int order);

/// Visits the entries whose boxes the ray E + t I (t >= 0) meets, and the unbounded ones, each
/// once: the unbounded first, then the nearest box first, skipping every box that starts beyond
/// the distance the last visit returned. A ray the boxes' distances cannot order (one parallel to
/// an axis) visits every entry it meets, in list order.
void nearest_entries(const GroupAccel &accel, const point &E, const point &I, EntryVisitor visit, void *context);

/// Builds the hierarchy over the boxes of a list (none: an unbounded object), taken as they are.
void build_hierarchy(GroupAccel &accel, const std::vector<std::optional<BoundingBox>> &boxes);
/// Builds the hierarchy over the entries (an entry whose box has a coordinate that is not a
/// number is unbounded).
void build_hierarchy(GroupAccel &accel, std::vector<GroupAccel::Entry> entries);

/// A camera-space box around everything the object's tree can report; false when it has none.
bool object_bounds(const SceneNode *node, BoundingBox &box);

} // namespace fotrel
