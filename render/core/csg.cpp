// CSG evaluation: every leaf of an object's tree contributes its hit interval as two boundary
// events; solids merge their operands' event lists and keep the events that bound their region.
#include "fotrel/primitive.h"
#include "fotrel/shading.h"
#include "render/core/errors.h"
#include "render/core/render_context.h"
#include "render/core/trace_context.h"
#include "render/core/group_accel.h"
#include "render/core/hit_test.h"

namespace fotrel {
namespace {

t_csg *new_event(MergeTable &table, short kind, short delta, float distance, const HitInterval &interval)
{
    if (table.used == MergeTableSize) {
        ri_fatal("MERGE.C", __LINE__, "マージテーブルオーバフロー");
        return nullptr;
    }
    t_csg &event = table.events[table.used++];
    event = {nullptr, kind, delta, 0, distance, interval};
    return &event;
}

// Inserts before the first event whose distance is greater than or equal to its own.
void insert_sorted(t_csg *&head, t_csg *event)
{
    t_csg **link = &head;
    while (*link && (*link)->distance < event->distance)
        link = &(*link)->next;
    event->next = *link;
    *link = event;
}

// A box test of the node's bounding volume with the ray kind the object is traced with.
bool misses_bound(const GraphicsState *attributes, short kind)
{
    const BoundRecord *bound = attributes ? attributes->bound : nullptr;
    if (!bound)
        return false;
    const float entry = shading::HitEntry, exit = shading::HitExit;
    const auto intersect = kind == RAY_EYE ? bound->descriptor->intersect_eye : bound->descriptor->intersect;
    const bool miss = intersect(bound->instance) == 0;
    shading::HitEntry = entry;
    shading::HitExit = exit;
    return miss;
}

t_csg *intersect_leaf(SceneNode *leaf, short kind)
{
    const t_rayprimitivetbl &primitive = *leaf->descriptor;
    shading::HitAttribute = nullptr;
    shading::HitPart = nullptr;
    const auto intersect = kind == RAY_EYE ? primitive.intersect_eye : primitive.intersect;
    if (intersect(leaf->instance) == 0)
        return nullptr;
    HitInterval interval{shading::HitEntry, shading::HitExit, leaf, shading::HitPart,
                         shading::HitAttribute ? shading::HitAttribute : leaf->attributes};
    if (!primitive.group && interval.attributes && interval.attributes->hit &&
        !passes_hit_test(interval))
        return nullptr;
    const short group = primitive.group ? EVENT_GROUP : 0;
    MergeTable &table = trace_context().merge;
    t_csg *entry = new_event(table, EVENT_ENTRY | group, +1, interval.entry, interval);
    t_csg *exit = entry ? new_event(table, EVENT_EXIT | group, -1, interval.exit, interval) : nullptr;
    if (!exit)
        return entry;
    t_csg *list = nullptr;
    insert_sorted(list, entry);
    insert_sorted(list, exit);
    return list;
}

t_csg *intersect_solid(SceneNode *node, short kind);

t_csg *intersect_node(SceneNode *node, short kind)
{
    if (!node || misses_bound(node->attributes, kind))
        return nullptr;
    return node->type == NODE_PRIMITIVE ? intersect_leaf(node, kind) : intersect_solid(node, kind);
}

// A solid's left operands form a chain (an n-ary solid is a left-leaning tree), so the walk goes
// down the left spine in a loop and recurses only into right operands.
// A long chain of one operation: only the operands whose boxes the ray meets, merged in chain
// order.
t_csg *intersect_chain(const ChainAccel &chain, short kind)
{
    TraceContext &context = trace_context();
    std::vector<int> orders;
    orders.swap(context.chain_orders); // keep the buffer; nested chains take their own
    instances_along_ray(chain.boxes, shading::E, shading::I, orders);
    t_csg *result = nullptr;
    for (int order : orders)
        result = merge(chain.type, result, intersect_node(chain.operands[static_cast<std::size_t>(order)], kind));
    orders.swap(context.chain_orders);
    return result;
}

t_csg *intersect_solid(SceneNode *node, short kind)
{
    if (const ChainAccel *chain = chain_acceleration(node))
        return intersect_chain(*chain, kind);
    std::vector<SceneNode *> &spine = trace_context().spine;
    const std::size_t base = spine.size();
    SceneNode *bottom = node;
    while (bottom->type != NODE_PRIMITIVE && bottom->left) {
        spine.push_back(bottom);
        bottom = bottom->left;
        if (misses_bound(bottom->attributes, kind)) {
            bottom = nullptr;
            break;
        }
    }
    t_csg *result = nullptr;
    if (bottom)
        result = bottom->type == NODE_PRIMITIVE ? intersect_leaf(bottom, kind) : nullptr;
    while (spine.size() > base) {
        SceneNode *solid = spine.back();
        spine.pop_back();
        const short type = static_cast<short>(solid->type & ~NODE_OPENED);
        // Only unions and primitive solids go on when the first operand was missed.
        if (!result && type != NODE_UNION && type != NODE_PRIMITIVE_SOLID) {
            continue;
        }
        t_csg *right = solid->right ? intersect_node(solid->right, kind) : nullptr;
        result = merge(type, result, right);
    }
    return result;
}

} // namespace

t_csg *merge(short type, t_csg *a, t_csg *b)
{
    t_csg *head = nullptr;
    for (t_csg *event = a; event;) {
        t_csg *next = event->next;
        insert_sorted(head, event);
        event = next;
    }
    for (t_csg *event = b; event;) {
        t_csg *next = event->next;
        if (type == NODE_DIFFERENCE)
            event->delta = static_cast<short>(-event->delta);
        insert_sorted(head, event);
        event = next;
    }
    if (type == NODE_PRIMITIVE_SOLID)
        return head;
    // Keep the events where the depth changes between 0 and 1 (1 and 2 for intersections):
    // the count is the sum of the depths before and after the event.
    const short keep = type == NODE_INTERSECTION ? 3 : 1;
    int depth = 0;
    t_csg **link = &head;
    while (*link) {
        t_csg *event = *link;
        const int before = depth;
        depth += event->delta;
        event->count = static_cast<short>(before + depth);
        if (event->count == keep)
            link = &event->next;
        else
            *link = event->next;
    }
    return head;
}

t_csg *intersect_object(SceneNode *node, short kind)
{
    return intersect_node(node, kind);
}

} // namespace fotrel
