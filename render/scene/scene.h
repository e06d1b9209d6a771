// The records of the scene structure. All are made with ri_alloc and live until the next
// RiBegin; none of them is written once a render has been prepared (preparing it links them to
// their hierarchies).
#pragma once

#include "fotrel/graphics_state.h"
#include "fotrel/scene.h"
#include "fotrel/types.h"

struct t_rayprimitivetbl;
struct t_raylight;

namespace fotrel {
struct ChainAccel;
struct GroupAccel;
} // namespace fotrel

/// Node types: a leaf, the solid operations, and the mark of nodes opened by RiSolidBegin.
enum : short {
    NODE_PRIMITIVE = 1,
    NODE_UNION = 2,
    NODE_DIFFERENCE = 4,
    NODE_INTERSECTION = 8,
    NODE_PRIMITIVE_SOLID = 16, // all parts' surfaces together, no boolean filtering
    NODE_OPENED = 0x20,
};

struct SceneNode {
    short type;
    const t_rayprimitivetbl *descriptor; // leaves
    void *instance;                      // leaves
    GraphicsState *attributes;
    Matrix node_matrix; // leaves: object space -> camera space at RiPrimitive
    SceneGroup *group;  // set by RiPrimitiveBegin
    SceneNode *next;    // next top-level object
    SceneNode *parent;  // enclosing solid
    SceneNode *left, *right;
    const fotrel::ChainAccel *chain; // long solids: their hierarchy, set by the preparation
};

struct SceneInstance {
    SceneInstance *next; // next instance of the same group
    SceneNode *object;
    t_raylight *ambient_lights; // the ambient light list when it was instanced
    short depth;                // ray-depth limit when it was instanced
};

/// Group kinds: what a ray sent into the group is for.
enum : short {
    GROUP_REFLECT = 0,
    GROUP_REFRACT = 1,
    GROUP_LIGHT = 2,
    GROUP_DIFFUSE = 3,
    GROUP_OBJECT = 4, // the scene group and the group of a primitive block
};

struct Radiosity {
    short mode;  // samples per side at the first secondary level (halved per level)
    float value; // spread: larger values sample a narrower cone
};

struct SceneGroup {
    SceneInstance *instances; // the objects a ray sent into this group is traced against
    SceneGroup *parent;       // current group when this one was opened
    SceneGroup *next;         // next group of the primitive block's chain
    SceneGroup *chain;        // primitive blocks: their light, reflect, refract, diffuse groups
    GraphicsState *attributes;
    SceneNode *object; // reflect/refract/diffuse: the object; blocks: the instanced one
    t_raylight *light; // light groups
    short kind;
    short depth; // ray-depth limit
    Radiosity *radiosity;
    SceneInstance *instance; // primitive blocks: the instance they were opened with
    // Set by the preparation: the hierarchy of the instance list, and the group's place among
    // the per-thread lighting cursors (0: none, the cursor is looked up by the group).
    const fotrel::GroupAccel *accel;
    int cursor_index;
};

/// The bounding volume of an attribute record: a box of the `bound` kind.
struct BoundRecord {
    const t_rayprimitivetbl *descriptor;
    void *instance;
};

struct NamedObject {
    NamedObject *next;
    const char *name;
    void *value;
};

/// Block-state flags of the scene description.
enum : unsigned {
    BLOCK_PRIMITIVE = 1,
    BLOCK_LIGHT = 2,
    BLOCK_REFLECT = 4,
    BLOCK_REFRACT = 8,
    BLOCK_DIFFUSE = 0x10,
};

namespace fotrel {

struct SceneState {
    SceneNode empty_object{}; // the scene group's object
    SceneGroup scene_group{}; // its instance list is the list of visible objects
    SceneGroup *current_group = &scene_group;
    SceneGroup *current_block = nullptr; // the group of the open primitive block
    SceneNode *current_solid = nullptr;
    SceneNode *objects = nullptr;      // top-level objects, newest first
    SceneGroup *free_groups = nullptr; // groups made outside any primitive block
    unsigned block_flags = 0;
    NamedObject *names = nullptr;
};

/// Empties the scene; the scene group takes the default attribute record.
void reset_scene(GraphicsState *default_attributes);

/// Links a new node (solid or leaf) under the current solid or into the list of objects.
void link_node(SceneNode *node);

} // namespace fotrel
