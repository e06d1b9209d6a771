// Instances and groups: which objects are visible, and per object which lights illuminate it and
// which objects it reflects, refracts and receives diffuse light from.
//
// The block flags form a small state machine: none -> primitive block -> inside it any of the
// light, reflect, refract and diffuse groups, each closed by its end; light groups may also be
// opened outside a primitive block. An order error clears every flag and leaves the current
// group as it was.
#include "fotrel/frame.h"
#include "render/api/attributes.h"
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/scene/scene.h"

#include <algorithm>

namespace {

using fotrel::SceneState;

SceneState &scene() { return fotrel::render_context().scene; }
short global_depth() { return fotrel::render_context().global_ray_depth; }

// current_group and current_block are left alone, so RiPrimitiveEnd can still leave the block
// after an error. With the flags gone, the ends of groups that were open report errors of their
// own.
void order_error(const char *message)
{
    scene().block_flags = 0;
    RiErrorPrint(0, 0, message);
}

// Inside a primitive block: reflect, refract and diffuse groups go to the front of the block's
// chain (newest first), light groups to its end (oldest first).
void chain_into_block(SceneGroup *group)
{
    SceneGroup *block = scene().current_block;
    if (!block)
        return;
    if (group->kind != GROUP_LIGHT) {
        group->next = block->chain;
        block->chain = group;
        return;
    }
    // Going through the links rather than the groups covers an empty chain too. Reflect R, lights
    // L1 and L2, then refract T leave the chain T, R, L1, L2.
    SceneGroup **tail = &block->chain;
    while (*tail)
        tail = &(*tail)->next;
    *tail = group;
}

// Takes the ray depth, parent and attribute record in force now; a later change of the global
// depth does not reach the group. The caller links the group and makes it current where needed.
// Null when the allocation fails.
SceneGroup *make_group(short kind, SceneNode *object, t_raylight *light)
{
    SceneGroup *group = fotrel::ri_new<SceneGroup>();
    if (!group)
        return nullptr;
    group->kind = kind;
    group->object = object;
    group->light = light;
    group->depth = global_depth();
    group->parent = scene().current_group;
    group->attributes = &fotrel::current_attributes();
    return group;
}

// The reflect, refract and diffuse groups differ only in their flag, kind and messages.
struct ObjectGroupKind {
    unsigned flag;
    short kind;
    const char *begin_outside_block;
    const char *begin_twice;
    const char *end_without_begin;
    const char *end_outside_block;
};

constexpr ObjectGroupKind Reflect{BLOCK_REFLECT,
                                  GROUP_REFLECT,
                                  "RiPrimitiveBeginの前にRiReflectBeginを指定した",
                                  "RiReflectEndの前にRiReflectBeginを指定した",
                                  "RiReflectBeginの前にRiReflectEndを指定した",
                                  "RiPrimitiveBeginの前にRiReflectEndを指定した"};
constexpr ObjectGroupKind Refract{BLOCK_REFRACT,
                                  GROUP_REFRACT,
                                  "RiPrimitiveBeginの前にRiRefractBeginを指定した",
                                  "RiRefractEndの前にRiRefractBeginを指定した",
                                  "RiRefractBeginの前にRiRefractEndを指定した",
                                  "RiPrimitiveBeginの前にRiRefractEndを指定した"};
constexpr ObjectGroupKind Diffuse{BLOCK_DIFFUSE,
                                  GROUP_DIFFUSE,
                                  "RiPrimitiveBeginの前にRiDiffuseBeginを指定した",
                                  "RiDiffuseEndの前にRiDiffuseBeginを指定した",
                                  "RiDiffuseBeginの前にRiDiffuseEndを指定した",
                                  "RiPrimitiveBeginの前にRiDiffuseEndを指定した"};

// Opens a group that collects the objects instanced until its end: once it is current,
// RiSolidInstance adds to its list. Groups of different kinds may nest, since only a second one of
// the same kind is refused. A null object is ignored without a message and leaves the flags as
// they were.
SceneGroup *begin_object_group(const ObjectGroupKind &kind, void *object)
{
    if (!object)
        return nullptr;
    SceneState &state = scene();
    if (!(state.block_flags & BLOCK_PRIMITIVE)) {
        order_error(kind.begin_outside_block);
        return nullptr;
    }
    if (state.block_flags & kind.flag) {
        order_error(kind.begin_twice);
        return nullptr;
    }
    SceneGroup *group = make_group(kind.kind, static_cast<SceneNode *>(object), nullptr);
    if (!group)
        return nullptr;
    // The state changes only after the allocation succeeded, so a failure leaves no flag set for a
    // group that does not exist.
    state.block_flags |= kind.flag;
    chain_into_block(group);
    state.current_group = group;
    return group;
}

// The flag is checked by kind, but the step back is to the parent of whichever group is current,
// so nested groups have to be closed innermost first.
void end_object_group(const ObjectGroupKind &kind)
{
    SceneState &state = scene();
    if (!(state.block_flags & kind.flag)) {
        order_error(kind.end_without_begin);
        return;
    }
    if (!(state.block_flags & BLOCK_PRIMITIVE)) {
        order_error(kind.end_outside_block);
        return;
    }
    state.block_flags &= ~kind.flag;
    if (state.current_group->parent)
        state.current_group = state.current_group->parent;
}

// A new group in the open primitive block that shares `shared`'s light or object and its
// instance list.
void instance_group(void *shared)
{
    if (!shared || !(scene().block_flags & BLOCK_PRIMITIVE))
        return;
    const auto *source = static_cast<const SceneGroup *>(shared);
    SceneGroup *group = make_group(source->kind, source->object, source->light);
    if (!group)
        return;
    // Only the head of the list is shared. Instances go to the front, so objects added to the
    // source later do not appear in this group.
    group->instances = source->instances;
    // make_group took the current group as parent, which may be a group nested in the block.
    group->parent = scene().current_block;
    chain_into_block(group);
}

} // namespace

SceneInstance *RiSolidInstance(void *object)
{
    if (!object)
        return nullptr;
    SceneInstance *instance = fotrel::ri_new<SceneInstance>();
    if (!instance)
        return nullptr;
    // Where the call stands decides its meaning: in the scene group the object becomes visible, in
    // a reflect group it is traced for that group's rays.
    SceneGroup *group = scene().current_group;
    instance->object = static_cast<SceneNode *>(object);
    instance->ambient_lights = fotrel::render_context().shaders.ambient_lights;
    instance->depth = global_depth();
    instance->next = group->instances;
    group->instances = instance;
    return instance;
}

void RiPrimitiveBegin(void *object)
{
    if (!object)
        return;
    SceneState &state = scene();
    if (state.block_flags != 0) {
        order_error("RiPrimitiveEndの前にRiPrimitiveBeginを指定した");
        return;
    }
    auto *node = static_cast<SceneNode *>(object);
    // Made while the enclosing group is still current, so the object joins that group's list and
    // not its own block's. If the block then cannot be allocated, the instance stays in the list.
    SceneInstance *instance = RiSolidInstance(node);
    SceneGroup *block = instance ? make_group(GROUP_OBJECT, node, nullptr) : nullptr;
    if (!block)
        return;
    block->instance = instance;
    block->depth = instance->depth;
    // The object's own attributes replace the current ones make_group recorded.
    block->attributes = node->attributes;
    // A later block for the same object takes this place over.
    node->group = block;
    state.block_flags = BLOCK_PRIMITIVE;
    state.current_block = block;
    state.current_group = block;
}

void RiPrimitiveEnd()
{
    SceneState &state = scene();
    state.block_flags = 0;
    // Going to the block's parent closes inner groups left open in one step. Without a block, as
    // after a light group opened outside one, it steps out a single level.
    if (state.current_block) {
        state.current_group = state.current_block->parent;
        state.current_block = nullptr;
    } else if (state.current_group->parent) {
        state.current_group = state.current_group->parent;
    }
}

SceneGroup *RiLightBegin(void *light)
{
    if (!light)
        return nullptr;
    SceneState &state = scene();
    if (state.block_flags & BLOCK_LIGHT) {
        order_error("RiLightEndの前にRiLightBeginを指定した");
        return nullptr;
    }
    SceneGroup *group = make_group(GROUP_LIGHT, nullptr, static_cast<t_raylight *>(light));
    if (!group)
        return nullptr;
    state.block_flags |= BLOCK_LIGHT;
    if (state.block_flags & BLOCK_PRIMITIVE) {
        chain_into_block(group);
    } else {
        // Declared for later RiLightInstance calls; never traced by itself.
        group->next = state.free_groups;
        state.free_groups = group;
    }
    state.current_group = group;
    return group;
}

void RiLightEnd()
{
    SceneState &state = scene();
    if (!(state.block_flags & BLOCK_LIGHT)) {
        order_error("RiLightBeginの前にRiLightEndを指定した");
        return;
    }
    state.block_flags &= ~BLOCK_LIGHT;
    if (state.current_group->parent)
        state.current_group = state.current_group->parent;
}

SceneGroup *RiReflectBegin(void *object) { return begin_object_group(Reflect, object); }
SceneGroup *RiRefractBegin(void *object) { return begin_object_group(Refract, object); }
SceneGroup *RiDiffuseBegin(void *object) { return begin_object_group(Diffuse, object); }
void RiReflectEnd() { end_object_group(Reflect); }
void RiRefractEnd() { end_object_group(Refract); }
void RiDiffuseEnd() { end_object_group(Diffuse); }

// One function serves all three: the new group's kind comes from the group passed in.
void RiLightInstance(void *group) { instance_group(group); }
void RiReflectInstance(void *group) { instance_group(group); }
void RiRefractInstance(void *group) { instance_group(group); }

void RiAttributeInstance(void *attributes)
{
    SceneState &state = scene();
    if (!(state.block_flags & BLOCK_PRIMITIVE) || !state.current_block || !attributes)
        return;
    // The record is set in the object itself, so its other instances change with it.
    state.current_block->object->attributes = static_cast<GraphicsState *>(attributes);
    state.current_block->attributes = state.current_block->object->attributes;
}

void RiRadiosity(short mode, float value)
{
    SceneState &state = scene();
    const unsigned groups = BLOCK_LIGHT | BLOCK_REFLECT | BLOCK_REFRACT | BLOCK_DIFFUSE;
    if (!(state.block_flags & groups) || state.current_group->kind == GROUP_OBJECT) {
        order_error("RiRadiosityの指定場所が無効です");
        return;
    }
    Radiosity *record = fotrel::ri_new<Radiosity>();
    if (!record)
        return;
    record->mode = mode;
    record->value = value;
    // A second call for the same group replaces the first record.
    state.current_group->radiosity = record;
}

void RiRayNest(int n)
{
    fotrel::RenderContext &context = fotrel::render_context();
    SceneState &state = context.scene;
    // Outside any block n becomes the limit for instances and groups made from now on; existing
    // ones keep theirs.
    if (state.block_flags == 0) {
        context.global_ray_depth = static_cast<short>(n);
        return;
    }
    SceneGroup *group = state.current_group;
    // Inside a block the limit cannot rise above the global one: with a global depth of 5, n = 3
    // gives 3 and n = 8 gives 5.
    group->depth = static_cast<short>(std::min<int>(n, context.global_ray_depth));
    if (group->instance) // a primitive block is its object's instance too
        group->instance->depth = group->depth;
}
