// Solids: CSG trees of primitive leaves and the list of top-level objects.
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/scene/scene.h"

#include <cstring>

namespace fotrel {

void reset_scene(GraphicsState *default_attributes)
{
    SceneState &scene = render_context().scene;
    scene = SceneState{};
    scene.scene_group.attributes = default_attributes;
    scene.scene_group.object = &scene.empty_object;
    scene.scene_group.kind = GROUP_OBJECT;
    scene.current_group = &scene.scene_group;
}

void link_node(SceneNode *node)
{
    SceneState &scene = render_context().scene;
    SceneNode *solid = scene.current_solid;
    if (!solid || solid->type == NODE_PRIMITIVE) {
        node->next = scene.objects;
        scene.objects = node;
        return;
    }
    if (!solid->left) {
        solid->left = node;
    } else if (!solid->right) {
        solid->right = node;
    } else {
        // A third child: the first two move down into a node of the same operation, so an
        // n-ary solid becomes a left-leaning chain of binary nodes.
        SceneNode *split = ri_new<SceneNode>();
        if (!split)
            return;
        split->type = static_cast<short>(solid->type & ~NODE_OPENED);
        split->attributes = solid->attributes;
        split->left = solid->left;
        split->right = solid->right;
        split->parent = solid;
        solid->left = split;
        solid->right = node;
    }
    node->parent = solid;
    // Bounds apply only where they were declared, not to the solids below.
    if (node->type & NODE_OPENED)
        node->attributes->bound = nullptr;
}

} // namespace fotrel

namespace {

short solid_type(const char *name)
{
    struct Row {
        const char *name;
        short type;
    };
    static constexpr Row SolidTypes[] = {
        {"primitive", NODE_PRIMITIVE_SOLID},
        {"union", NODE_UNION},
        {"difference", NODE_DIFFERENCE},
        {"intersection", NODE_INTERSECTION},
    };
    for (const Row &row : SolidTypes)
        if (name && std::strcmp(name, row.name) == 0)
            return row.type;
    return 0; // a group: like a union, but missing the first child misses the solid
}

} // namespace

SceneNode *RiSolidBegin(const char *type)
{
    SceneNode *node = fotrel::ri_new<SceneNode>();
    if (!node)
        return nullptr;
    GraphicsState *attributes = RiAttributeBegin();
    if (!attributes)
        return nullptr;
    node->type = static_cast<short>(solid_type(type) | NODE_OPENED);
    node->attributes = attributes;
    fotrel::link_node(node);
    fotrel::render_context().scene.current_solid = node;
    return node;
}

void RiSolidEnd()
{
    fotrel::SceneState &scene = fotrel::render_context().scene;
    if (scene.current_solid)
        scene.current_solid = scene.current_solid->parent;
    RiAttributeEnd();
}
