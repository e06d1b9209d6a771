// The metaball evaluation of one solid along the current ray. After the solid's merge each
// element is still the interval of its bound. The elements' entry and exit events are taken out
// of the list and walked in order of distance: the field polynomials of the elements whose
// bounds the ray is in are summed, and between two events the crossings of the sum with the
// meta weight W are the blob's surface. The first crossing ahead is its entry, the next its
// exit; that interval goes back into the list as an ordinary one, carrying the surface's
// blended normal, colour, opacity and refraction index.
#include "blobra/blobra.h"
#include "fotrel/graphics_state.h"
#include "fotrel/primitive.h"
#include "fotrel/shader.h"
#include "fotrel/shading.h"
#include "render/core/errors.h"
#include "render/core/render_context.h"
#include "render/core/vector_math.h"
#include "render/geometry/metaball_kinds.h"
#include "render/trace/hit_test.h"
#include "render/trace/texture_coordinates.h"
#include "render/trace/trace_context.h"

namespace fotrel {
namespace {

constexpr double Tolerance = 5e-5;

using MergeOperation = short (*)(const void *element, double *roots, float &W);

void run(const t_rayshader *shader)
{
    shading::CurrentLight = shader;
    shader->table->shade(shader->param);
}

// The merge in or out of the event's element, with W set for it: 1, or what the element's
// meta-weight shader gives at the event's position.
MergeOperation select_merge(const t_csg &event)
{
    using namespace shading;
    const SceneNode &leaf = *event.interval.leaf;
    const t_metatracetbl &table = metaball_table(leaf.descriptor);
    const MergeOperation operation = META_INDEX(const_cast<t_csg *>(&event)) == 0 ? table.merge_in : table.merge_out;
    const GraphicsState *attributes = event.interval.attributes;
    if (!attributes || !attributes->meta_weight) {
        MetaWeight = 1;
        return operation;
    }
    P = E + event.distance * I;
    CurrentSolid = event.interval.leaf;
    if (attributes->mapping_coordinates)
        run(attributes->mapping_coordinates);
    else if (leaf.descriptor->mapping)
        leaf.descriptor->mapping(leaf.instance);
    texture_coordinates(*attributes); // outside a black-wrapped texture W is still evaluated
    run(attributes->meta_weight);
    return operation;
}

short merge_event(const t_csg &event, double *roots)
{
    const MergeOperation operation = select_merge(event);
    return operation(event.interval.part, roots, shading::MetaWeight);
}

// The surface crossing the walk found: its interval and the element whose solve gave its entry.
struct Crossing {
    float entry, exit;
    const t_csg *supplier;
};

// The walk over the elements' events; false when the ray crosses no surface ahead.
bool find_crossing(t_csg *elements, Crossing &found)
{
    const float near = render_context().options.near_clip;
    t_csg *current = elements;
    // Events at or behind the origin only bring their elements into the sums.
    while (current->next && double(current->next->distance) <= Tolerance) {
        merge_event(*current, nullptr);
        current = current->next;
    }
    const bool inside = META_INSIDE(current) != 0;
    bool entered = false;
    double entry = 0;
    for (; current->next; current = current->next) {
        const t_csg &next = *current->next;
        double roots[4];
        const short count = merge_event(*current, roots);
        for (short k = 0; k < count; ++k) {
            const double r = roots[k];
            if (!(double(current->distance) <= r && double(near) <= r && r <= double(next.distance)))
                continue;
            if (entered && r > entry + Tolerance) {
                found.exit = float(r);
                return true;
            }
            // A first crossing, or the same one again: the entry (re)starts here.
            found.supplier = current;
            entry = r;
            shading::HitEntry = float(r);
            if (inside) {
                found.entry = -1.0f;
                found.exit = float(r);
                return true;
            }
            entered = true;
            found.entry = float(r);
            found.exit = float(k + 1 < count ? roots[k + 1] : r);
        }
    }
    return entered;
}

} // namespace

t_csg *evaluate_metaballs(SceneNode *solid, t_csg *list)
{
    using namespace shading;
    t_csg front{};
    front.next = list;
    t_csg *before = &front;
    while (before->next && !(before->next->kind & EVENT_GROUP))
        before = before->next;
    if (!before->next)
        return list;
    const SceneNode &first = *before->next->interval.leaf;
    first.descriptor->group(first.instance);
    t_csg elements{};
    META_LISTING(&elements, before);
    list = front.next;

    Crossing crossing{};
    if (!elements.next || !find_crossing(elements.next, crossing))
        return list;
    const HitInterval &supplier = crossing.supplier->interval;
    const float at = HitEntry;
    P = E + at * I;
    t_metablend blend;
    if (metaball_table(supplier.leaf->descriptor).combine(elements.next, at, blend) != 0)
        return list;

    TraceContext &context = trace_context();
    if (context.metaballs.used == MergeTableSize / 2) {
        ri_fatal("MERGE.C", __LINE__, "マージテーブルオーバフロー");
        return list;
    }
    MetaballSurface &surface = context.metaballs.surfaces[context.metaballs.used];
    surface.blend = blend;
    surface.attributes = *solid->attributes;
    surface.attributes.surface_color = blend.surface_color;
    surface.attributes.opacity = blend.opacity;
    surface.attributes.refraction_index = blend.refraction_index;
    // The surface is shaded through the element that gave its entry, with the solid's record.
    HitInterval interval{crossing.entry, crossing.exit, supplier.leaf, &surface, &surface.attributes};
    if (surface.attributes.hit && !passes_hit_test(interval))
        return list;
    ++context.metaballs.used;

    t_csg *entry = new_event(context.merge, EVENT_ENTRY, +1, interval.entry, interval);
    t_csg *exit = entry ? new_event(context.merge, EVENT_EXIT, -1, interval.exit, interval) : nullptr;
    if (entry)
        insert_sorted(list, entry);
    if (exit)
        insert_sorted(list, exit);
    return list;
}

} // namespace fotrel
