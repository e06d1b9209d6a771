// What the metaball evaluation and the element kinds share: the blended surface of a blob hit
// and the element descriptor's own entries.
#pragma once

#include "blobra/blobra.h"
#include "fotrel/graphics_state.h"

namespace fotrel {

/// A blob surface found along a ray: the blended values at its entry and the record it is
/// shaded with, the solid's own with the blended colour, opacity and refraction index. The
/// surface's interval carries it as its HitPart.
struct MetaballSurface {
    t_metablend blend;
    GraphicsState attributes;
};

/// Blends the elements whose entry events are in `elements` and whose bounds contain the
/// distance t at P: -1 when none contributes there.
short combine_elements(const t_csg *elements, float t, t_metablend &blend);

/// The metaball descriptor of an element kind (one whose `group` entry is set).
const t_metatracetbl &metaball_table(const t_rayprimitivetbl *descriptor);

} // namespace fotrel
