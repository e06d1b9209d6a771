// CSG evaluation: every leaf of an object's tree contributes its hit interval as two boundary
// events; solids merge their operands' event lists and keep the events that bound their region.
#include "fotrel/primitive.h"
#include "fotrel/shading.h"
#include "render/core/errors.h"
#include "render/core/render_context.h"
#include "render/geometry/half_space.h"
#include "render/geometry/primitive_kinds.h"
#include "render/trace/group_accel.h"
#include "render/trace/hit_test.h"
#include "render/trace/trace_context.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace fotrel {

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

namespace {

// A box test of the bounding volume with the ray kind the object is traced with.
[[gnu::noinline]] bool misses_box(const BoundRecord *bound, short kind)
{
    const float entry = shading::HitEntry, exit = shading::HitExit;
    const auto intersect = kind == RAY_EYE ? bound->descriptor->intersect_eye : bound->descriptor->intersect;
    const bool miss = intersect(bound->instance) == 0;
    shading::HitEntry = entry;
    shading::HitExit = exit;
    return miss;
}

// The test of the node's bounding volume, if it has one: kept inline, since most nodes have none.
inline bool misses_bound(const GraphicsState *attributes, short kind)
{
    const BoundRecord *bound = attributes ? attributes->bound : nullptr;
    return bound && misses_box(bound, kind);
}

// The span of one primitive along the ray, as its leaf reports it; false when it reports none
// (a miss, or a hit its hit shader rejects).
bool leaf_span(SceneNode *leaf, short kind, HitInterval &interval)
{
    const t_rayprimitivetbl &primitive = *leaf->descriptor;
    shading::HitAttribute = nullptr;
    shading::HitPart = nullptr;
    const auto intersect = kind == RAY_EYE ? primitive.intersect_eye : primitive.intersect;
    if (intersect(leaf->instance) == 0)
        return false;
    interval = {shading::HitEntry, shading::HitExit, leaf, shading::HitPart,
                shading::HitAttribute ? shading::HitAttribute : leaf->attributes};
    return primitive.group || !interval.attributes || !interval.attributes->hit || passes_hit_test(interval);
}

// The entry and exit events of a leaf's span, sorted by distance, in `table`.
t_csg *leaf_events(const HitInterval &interval, MergeTable &table)
{
    const short group = interval.leaf->descriptor->group ? EVENT_GROUP : 0;
    t_csg *entry = new_event(table, EVENT_ENTRY | group, +1, interval.entry, interval);
    t_csg *exit = entry ? new_event(table, EVENT_EXIT | group, -1, interval.exit, interval) : nullptr;
    if (!exit)
        return entry;
    // As inserting the entry and then the exit by distance would leave them: the exit goes
    // first unless the entry lies before it.
    if (entry->distance < exit->distance) {
        entry->next = exit;
        return entry;
    }
    exit->next = entry;
    return exit;
}

t_csg *intersect_leaf(SceneNode *leaf, short kind)
{
    HitInterval interval;
    return leaf_span(leaf, kind, interval) ? leaf_events(interval, trace_context().merge) : nullptr;
}

// A copy of the list's events in the ray's merge table, in the list's order.
t_csg *copied_events(const t_csg *list)
{
    MergeTable &table = trace_context().merge;
    t_csg *head = nullptr;
    t_csg **tail = &head;
    for (; list; list = list->next) {
        t_csg *copy = new_event(table, list->kind, list->delta, list->distance, list->interval);
        if (!copy)
            break; // reported
        copy->count = list->count;
        *tail = copy;
        tail = &copy->next;
    }
    *tail = nullptr;
    return head;
}

// An intersection of plain primitives (ChainAccel::leaves_only): the spans are found in chain
// order first, and the intersection is empty as soon as the latest entry lies beyond the earliest
// exit, since every event an intersection keeps lies within every operand's span. Otherwise the
// operands' events are merged in chain order, as the plain walk merges them, in a table of their
// own: only the events the intersection keeps take room in the ray's merge table, which all the
// objects along the ray share. Finding a span has
// no effect but its result on these primitives, so the spans the plain walk would not have
// looked for (after its list ran empty at a tie) change nothing.
t_csg *intersect_leaves(const ChainAccel &chain, short kind)
{
    // The spans are written in place: the list keeps its size from call to call.
    std::vector<HitInterval> &spans = trace_context().leaf_spans;
    if (spans.size() < chain.operands.size())
        spans.resize(chain.operands.size());
    std::size_t found = 0;
    const WideRayPoints ray{widen(shading::E), widen(shading::I)};
    float latest_entry = -std::numeric_limits<float>::infinity();
    float earliest_exit = std::numeric_limits<float>::infinity();
    bool ordered = true; // every span so far has numbers with entry <= exit
    // A cut's span (the commonest operand) is found without the general path's call through its
    // kind and the shading state it sets; when a cut was the last operand looked at, that state
    // is left as the general path would have left it.
    const t_rayprimitivetbl *cut = cut_kind();
    bool cut_last = false;
    float cut_entry = 0, cut_exit = 0;
    const auto leave_state = [&] {
        if (!cut_last)
            return;
        shading::HitAttribute = nullptr;
        shading::HitPart = nullptr;
        shading::HitEntry = cut_entry;
        shading::HitExit = cut_exit;
    };
    for (SceneNode *leaf : chain.operands) {
        HitInterval &span = spans[found++];
        if (leaf->descriptor == cut) {
            cut_span(leaf->instance, ray, kind == RAY_EYE, span.entry, span.exit);
            span.leaf = leaf;
            span.part = nullptr;
            span.attributes = leaf->attributes;
            cut_last = true;
            cut_entry = span.entry;
            cut_exit = span.exit;
        } else {
            cut_last = false;
            if (!leaf_span(leaf, kind, span))
                return nullptr; // a missed operand empties an intersection
        }
        ordered = ordered && span.entry <= span.exit;
        latest_entry = std::max(latest_entry, span.entry);
        earliest_exit = std::min(earliest_exit, span.exit);
        if (ordered && latest_entry > earliest_exit) {
            leave_state();
            return nullptr;
        }
    }
    leave_state();
    MergeTable &operands = trace_context().leaf_merge;
    operands.used = 0;
    t_csg *result = leaf_events(spans.front(), operands);
    for (std::size_t position = 1; position < found; ++position) {
        if (!result)
            return nullptr;
        result = merge(NODE_INTERSECTION, result, leaf_events(spans[position], operands));
    }
    return copied_events(result);
}

t_csg *intersect_solid(SceneNode *node, short kind);

t_csg *intersect_node(SceneNode *node, short kind)
{
    if (!node || misses_bound(node->attributes, kind))
        return nullptr;
    return node->type == NODE_PRIMITIVE ? intersect_leaf(node, kind) : intersect_solid(node, kind);
}

// Whether the list's distances are numbers, each greater than the one before.
bool strictly_ascending(const t_csg *list)
{
    for (; list; list = list->next)
        if (!(list->next ? list->distance < list->next->distance : list->distance == list->distance))
            return false;
    return true;
}

// The order of a list's events, for telling when merging nothing starts to repeat itself.
void take_order(const t_csg *list, std::vector<const t_csg *> &order)
{
    order.clear();
    for (; list; list = list->next)
        order.push_back(list);
}

// Merges nothing into `result` `times` times, as the plain walk does for the operands the
// hierarchy skipped. That changes only a list with events at one distance (or out of order):
// it stops as soon as the list is strictly ascending, and once the list comes back to what it
// was one or two merges before, the rest follows from the parity of what is left.
t_csg *merge_nothing(short type, t_csg *result, std::size_t times)
{
    TraceContext &context = trace_context();
    std::vector<const t_csg *> &older = context.merge_orders[0], &latest = context.merge_orders[1],
                               &now = context.merge_orders[2];
    older.clear();
    latest.clear();
    for (std::size_t done = 0; done < times && result && !strictly_ascending(result); ++done) {
        result = merge(type, result, nullptr);
        take_order(result, now);
        if (now == latest)
            break; // merging nothing changes it no more
        if (now == older) {
            if ((times - done - 1) % 2 == 1)
                result = merge(type, result, nullptr);
            break;
        }
        older.swap(latest);
        latest.swap(now);
    }
    return result;
}

// A long chain of one operation: only the operands whose boxes the ray meets are intersected,
// and the merges give exactly the plain walk's events: the deepest operand starts the list
// unmerged, every later one is merged in chain order, and for each operand skipped nothing is
// merged.
t_csg *intersect_chain(const ChainAccel &chain, short kind)
{
    // A ray that misses the box of a solid of cuts (and cylinders) meets none of it ahead of its
    // origin; the state is left as a cut's span leaves it.
    if (chain.hull && misses_hull(*chain.hull, kind == RAY_EYE ? point() : shading::E, shading::I)) {
        shading::HitAttribute = nullptr;
        shading::HitPart = nullptr;
        return nullptr;
    }
    // No operand has a box to cull by, or too few operands for the walk down their boxes to
    // cost less than finding their spans.
    if (chain.leaves_only && (chain.boxes.nodes.empty() || chain.operands.size() < ChainMinimum))
        return intersect_leaves(chain, kind);
    TraceContext &context = trace_context();
    // Each nesting level keeps its own list, made once per thread.
    if (context.chain_depth == context.chain_orders.size())
        context.chain_orders.push_back(std::make_unique<std::vector<int>>());
    std::vector<int> &orders = *context.chain_orders[context.chain_depth];
    struct Nesting {
        std::size_t &depth;
        explicit Nesting(std::size_t &d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(context.chain_depth);
    instances_along_ray(chain.boxes, shading::E, shading::I, orders);
    // An operand the ray does not meet empties an intersection.
    if (chain.type == NODE_INTERSECTION && orders.size() < chain.operands.size())
        return nullptr;
    if (chain.leaves_only)
        return intersect_leaves(chain, kind);
    // As in the plain walk, only unions and primitive solids go on once nothing is left.
    const bool goes_on_empty = chain.type == NODE_UNION || chain.type == NODE_PRIMITIVE_SOLID;
    t_csg *result = nullptr;
    std::size_t next = 1; // the next position the plain walk merges at (the deepest is not merged)
    for (int order : orders) {
        const auto position = static_cast<std::size_t>(order);
        if (result && position > next)
            result = merge_nothing(chain.type, result, position - next);
        if (!result && position > 0 && !goes_on_empty)
            return nullptr;
        t_csg *operand = intersect_node(chain.operands[position], kind);
        if (position == 0)
            result = operand;
        else if (operand || !strictly_ascending(result) || chain.type == NODE_INTERSECTION)
            result = merge(chain.type, result, operand); // else merging nothing changes nothing
        next = position + 1;
    }
    if (result && chain.operands.size() > next)
        result = merge_nothing(chain.type, result, chain.operands.size() - next);
    return result;
}

// A solid's left operands form a chain (an n-ary solid is a left-leaning tree), so the walk goes
// down the left spine in a loop and recurses only into right operands.
t_csg *intersect_solid(SceneNode *node, short kind)
{
    if (const ChainAccel *chain = chain_acceleration(node)) {
        t_csg *result = intersect_chain(*chain, kind);
        return result && (node->type & NODE_OPENED) ? evaluate_metaballs(node, result) : result;
    }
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
        // A solid of its own evaluates the metaball elements among its parts.
        if (result && (solid->type & NODE_OPENED))
            result = evaluate_metaballs(solid, result);
    }
    return result;
}

} // namespace

// The merge by sorted insertion: every event of a, then of b, goes in before the first event
// at its distance or beyond, so among equal distances the one inserted last comes first.
t_csg *merge_by_insertion(short type, t_csg *a, t_csg *b)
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

namespace {

// Whether the list's distances are numbers in ascending order, as every list is whose events
// were all inserted by distance.
bool ascending(const t_csg *list)
{
    for (; list; list = list->next) {
        if (list->distance != list->distance)
            return false;
        if (list->next && list->next->distance < list->distance)
            return false;
    }
    return true;
}

// The events of one list from `from` on that share its distance, reversed onto the front of
// `run` (with their deltas negated when `flip`); returns the first event past them.
t_csg *take_run(t_csg *from, float distance, bool flip, t_csg *&run)
{
    while (from && from->distance == distance) {
        t_csg *next = from->next;
        if (flip)
            from->delta = static_cast<short>(-from->delta);
        from->next = run;
        run = from;
        from = next;
    }
    return from;
}

} // namespace

// The result is that of merge_by_insertion; for two ascending lists it is built in one pass:
// the events in order of distance where, at each distance, b's come before a's and each list's
// in reverse, which is where insertion one by one leaves them. The depth filter runs as the
// events come out.
t_csg *merge(short type, t_csg *a, t_csg *b)
{
    if (!ascending(a) || !ascending(b))
        return merge_by_insertion(type, a, b);
    const bool filter = type != NODE_PRIMITIVE_SOLID;
    const short keep = type == NODE_INTERSECTION ? 3 : 1;
    int depth = 0;
    t_csg *head = nullptr;
    t_csg **tail = &head;
    const auto put = [&](t_csg *event) {
        if (filter) {
            const int before = depth;
            depth += event->delta;
            event->count = static_cast<short>(before + depth);
            if (event->count != keep)
                return;
        }
        *tail = event;
        tail = &event->next;
    };
    const auto alone = [](const t_csg *event, const t_csg *other) {
        return (!other || event->distance < other->distance) &&
               (!event->next || event->next->distance != event->distance);
    };
    while (a || b) {
        // The commonest case first: the only event at its distance goes out by itself.
        if (a && alone(a, b)) {
            t_csg *event = a;
            a = a->next;
            put(event);
            continue;
        }
        if (b && alone(b, a)) {
            t_csg *event = b;
            b = b->next;
            if (type == NODE_DIFFERENCE)
                event->delta = static_cast<short>(-event->delta);
            put(event);
            continue;
        }
        const float distance = !a ? b->distance : !b ? a->distance : std::min(a->distance, b->distance);
        t_csg *run = nullptr;
        a = take_run(a, distance, false, run);
        b = take_run(b, distance, type == NODE_DIFFERENCE, run);
        for (t_csg *event = run; event;) {
            t_csg *next = event->next;
            put(event);
            event = next;
        }
    }
    *tail = nullptr;
    return head;
}

t_csg *intersect_object(SceneNode *node, short kind)
{
    t_csg *list = intersect_node(node, kind);
    // An element that is an object by itself is a blob of one.
    if (list && node->type == NODE_PRIMITIVE && node->descriptor->group)
        list = evaluate_metaballs(node, list);
    return list;
}

} // namespace fotrel
