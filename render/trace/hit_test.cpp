/*
 * Puts the leaf's hit shader to the ray's entry point and then, if that is refused, to its exit,
 * setting position, mapping and texture coordinates before each call.
 */
#include "render/trace/hit_test.h"

#include "fotrel/primitive.h"
#include "fotrel/shading.h"
#include "render/core/render_context.h"
#include "render/trace/texture_coordinates.h"

namespace fotrel {
namespace {

// The hit shader's verdict at the point `distance` along the ray.
bool accepted_at(const HitInterval &interval, float distance)
{
    using namespace shading;
    const GraphicsState &attributes = *interval.attributes;
    P = E + distance * I;
    CurrentSolid = interval.leaf;
    if (const t_rayshader *mapping = attributes.mapping_coordinates) {
        CurrentLight = mapping;
        mapping->table->shade(mapping->param);
    } else if (interval.leaf->descriptor->mapping) {
        interval.leaf->descriptor->mapping(interval.leaf->instance);
    }
    if (!texture_coordinates(attributes))
        return true; // outside a black-wrapped texture the surface stays
    // Set again because a mapping shader may have left itself in CurrentLight.
    CurrentLight = attributes.hit;
    return attributes.hit->table->shade(attributes.hit->param) != 0;
}

} // namespace

bool passes_hit_test(HitInterval &interval)
{
    // Set once for both points, so a colour the shader changes at the entry is still changed at
    // the exit.
    shading::Cs = interval.attributes->surface_color;
    shading::Os = interval.attributes->opacity;
    // An entry at or before the near clip is neither shaded nor marked; the exit alone decides.
    if (interval.entry > render_context().options.near_clip) {
        if (accepted_at(interval, interval.entry))
            return true;
        interval.entry = -1;
    }
    return accepted_at(interval, interval.exit);
}

} // namespace fotrel
