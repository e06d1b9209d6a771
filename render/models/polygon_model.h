// The polygon model the mode, dxf and vni kinds load: the tables of a file in camera space, its
// polygons in the order the model's tree lists them, and the rules its parameters set. Built
// once in the renderer's blocks, read-only afterwards; what a ray's hit leaves behind (the
// polygon, its fan triangle and weights) stays with the ray's thread.
#pragma once

#include "fotrel/primitive.h"
#include "fotrel/types.h"
#include "render/geometry/triangle_inside.h"
#include "render/models/model_source.h"
#include "render/trace/group_accel.h"

#include <cstdint>

namespace fotrel {

/// How the intersection records front- and back-facing crossings (`turn`).
enum : short { FACING_BOTH = 0, FACING_LEFT = 1, FACING_RIGHT = 2, FACING_FORCE = 3 };
/// How the normal is formed (`interpolate`): the plane's, or the corners' blended.
enum : short { NORMALS_CONSTANT = 0, NORMALS_SMOOTH = 1, NORMALS_WEIGHTED = 2 };
/// Content flags (`mode`): given normals, texture coordinates, colours.
enum : short { CONTENT_NORMALS = 2, CONTENT_TEXTURE = 4, CONTENT_COLOURS = 8 };

struct ModelCorner {
    std::uint32_t position, normal;
    std::int32_t colour, uvw; // -1: none
};

struct ModelPolygon {
    std::uint32_t first_corner;
    short count;
    short part;         // index of the model's parts, -1 for none
    float constant;     // -(normal . V0)
    point normal;       // unit
    short axis0, axis1; // the coordinate axes the fan triangles are projected on
    BoundingBox box;    // the corners' box, widened by the inside test's tolerance
};

/// What a hit needs of a part: the DXF layer's colour number and the record registered under
/// the part's name.
struct ModelPartRecord {
    short colour_number;
    GraphicsState *registered;
};

struct PolygonModel {
    const point *positions;
    const point *normals;
    const color *colours;
    const point *uvws;
    const ModelCorner *corners;
    const ModelPolygon *polygons; // in the order of the tree's walk
    std::uint32_t polygon_count;
    const ModelPartRecord *parts;
    std::uint32_t part_count;
    BoundingBox box; // every corner
    bool empty;      // no polygons: every ray misses
    /// The polygons' boxes in a hierarchy, for models of more than a few polygons (null for the
    /// others): a ray tests only the polygons whose boxes it meets, in the walk's order.
    const GroupAccel *hierarchy;
};

/// The model's instance, shared by the three kinds.
struct ModelInstance {
    const PolygonModel *model;
    short facing;  // FACING_*
    short normals; // NORMALS_*
    short content; // CONTENT_* bits
};

/// Builds the model from a reader's source: the normals step over its polygons, the walk order
/// of the tree (the reverse of the order they were made, each polyline's own list reversed
/// too), the planes and boxes. Null after the allocator reported.
const PolygonModel *build_model(ModelSource &source, short normal_rule, short content);

/// The crossing of the ray (E, I) with the model by the instance's facing rule; HitPart is the
/// polygon chosen, HitAttribute its part's record. Camera rays when `from_eye`.
short intersect_model(const ModelInstance &instance, bool from_eye);
/// The fan triangle of the polygon hit (HitPart) and its weights at P, as its intersection found
/// them; false without a polygon.
bool hit_fan(const ModelInstance &instance, int &fan, Weights &weights);
/// N at P of the polygon hit (HitPart), by the normal rule; `fan` and `weights` receive the fan
/// triangle and its weights there.
void model_normal(const ModelInstance &instance, int &fan, Weights &weights);
/// dPdu along the hit polygon's first edge, dPdv = N x dPdu.
void model_derivatives(const ModelInstance &instance);
/// Every polygon's edges; with `layer_colours`, a polygon with a part is drawn in its layer's
/// palette colour (which stays for the polygons after it).
int model_wire(const ModelInstance &instance, SegmentDrawer &drawer, bool layer_colours);

} // namespace fotrel
