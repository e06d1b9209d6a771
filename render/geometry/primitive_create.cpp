// RiPrimitive: a leaf of the kind named, created from its parameter list and linked into the
// scene.
#include "fotrel/primitive.h"
#include "fotrel/scene.h"
#include "render/api/attributes.h"
#include "render/api/transform.h"
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/scene/scene.h"

#include <vector>

SceneNode *RiPrimitiveV(const char *kind, const RiParam *params)
{
    const t_rayprimitivetbl *descriptor = find_primitive_kind(kind);
    if (!descriptor) {
        RiErrorPrint(0, 0, "未登録のプリミティブを指定した");
        return nullptr;
    }
    SceneNode *node = fotrel::ri_new<SceneNode>();
    void *instance = node ? fotrel::ri_alloc(descriptor->size) : nullptr;
    if (!instance)
        return nullptr;
    node->descriptor = descriptor;
    node->instance = instance;
    ParamList list(params);
    descriptor->create(instance, list);
    // An error reported by create, or one not yet collected with RiStatus, discards the node.
    if (fotrel::render_context().status != 0)
        return nullptr;
    node->type = NODE_PRIMITIVE;
    node->attributes = &fotrel::current_attributes();
    node->node_matrix = fotrel::current_transform();
    fotrel::link_node(node);
    return node;
}

SceneNode *RiPrimitive(const char *kind, ...)
{
    va_list args;
    va_start(args, kind);
    const std::vector<RiParam> pairs = ri_pack_params(args);
    va_end(args);
    return RiPrimitiveV(kind, pairs.data());
}
