// The metaball library: the closed-form quartic solver, the metaball elements `meta` (a field
// bounded by a sphere) and `mel` (one bounded by an ellipsoid), and the running sums of their
// fields along a ray whose crossings with the iso level W are the blob's surface.
//
// The renderer drives one ray at a time per thread: META_START, then for every element event
// along the ray the element's merge in (at its bound's entry) or merge out (at its exit), each
// optionally solving sum = W between events. The ray and the running sums are kept per thread,
// so any number of threads evaluate blobs at once; element records are read-only once made.
#pragma once

#include "fotrel/params.h"
#include "fotrel/primitive.h"
#include "fotrel/primitive_records.h"
#include "fotrel/types.h"

#if defined(BLOBRA_BUILDING)
#define BLOBRA_API __attribute__((visibility("default")))
#else
#define BLOBRA_API
#endif

struct SceneNode;
struct GraphicsState;

/// The real roots of c0 + c1 t + c2 t^2 + c3 t^3 + c4 t^4 (coefficients in ascending powers),
/// written ascending into `roots`; returns how many (0 to 4). A quartic whose c4 counts as zero
/// (|c4| < 1e-9) has none. The coefficients are not changed.
BLOBRA_API short quarticroot(double coefficients[5], double roots[4]);

/// One leaf's hit interval for the current ray.
struct HitInterval {
    float entry, exit;
    SceneNode *leaf;
    void *part;                // HitPart of the hit; a metaball element's bound: the element
    GraphicsState *attributes; // the leaf's record, or the one its primitive chose for this hit
};

/// Event kinds of the renderer's merge table.
enum : short {
    EVENT_ENTRY = 1,
    EVENT_EXIT = 2,
    EVENT_GROUP = 4, // added for leaves whose kind has a group operation (metaball elements)
};

/// One boundary event of a CSG interval list.
struct t_csg {
    t_csg *next;
    short kind;
    short delta; // +1 into the solid, -1 out of it
    short count; // running count of the last merge
    float distance;
    HitInterval interval;
};

/// Element kinds.
enum : short { META_SPHERE = 1, META_ELLIPSOID = 2 };

/// A `meta` element: the field weight (1 - |X - C|^2 / R^2)^2 inside the sphere of radius R
/// about C. The sphere fields have the sphere primitive's layout, so its mapping and wire frame
/// read them. The field along the current ray is not kept here: records are read-only while
/// rays are traced, and the field of an element is worked out from the ray where it is needed.
struct t_meta {
    short kind;   ///< META_SPHERE
    float weight; ///< weight / R^4
    fotrel::SphereInstance sphere;
};

/// A `mel` element: the same field measured through the offset matrix, which turns its
/// ellipsoid into a sphere of radius R. The element's sphere fields hold the extents R Ss as
/// radii and R^2; `ellipsoid` is the bound's quadric (f < 0 inside), camera space.
struct t_mel {
    t_meta element; ///< kind META_ELLIPSOID
    fotrel::QuadricCoefficients ellipsoid;
    Matrix offset; ///< M^-1 diag(1/Ssx, 1/Ssy, 1/Ssz, 1) M, upper-left 3x3 used
};

/// The blended surface values at a blob hit.
struct t_metablend {
    point normal;
    color surface_color, opacity;
    float refraction_index;
};

/// The descriptor of the two element kinds: the primitive entries, then the operations the
/// metaball evaluation calls. `merge_in` and `merge_out` update the running sums by the element
/// and, given a roots array of four, solve sum = W; `combine` blends the elements whose bounds
/// contain the distance t (the entry events of `elements`) at P.
struct t_metatracetbl {
    t_rayprimitivetbl primitive;
    short (*merge_in)(const void *element, double *roots, float &W);
    short (*merge_out)(const void *element, double *roots, float &W);
    void *reserved[2];
    short (*combine)(const t_csg *elements, float t, t_metablend &blend);
};

/// Accepts the element kinds' descriptor; keeps nothing.
BLOBRA_API void META_TBL(t_metatracetbl *descriptor);
/// 1 when the event lies at or behind the ray's origin (distance <= 5e-5) and its element's
/// field is not negative there; else 0.
BLOBRA_API short META_INSIDE(t_csg *event);
/// 0 for an entry event, 1 for an exit event.
BLOBRA_API short META_INDEX(t_csg *event);
/// Moves every event after `start` whose kind has EVENT_GROUP, in order, to the list that
/// follows `head` (head->next becomes the first moved event, the last ends the list).
BLOBRA_API void META_LISTING(t_csg *head, t_csg *start);
/// The element's field at distance t along the current ray.
BLOBRA_API double META_W(t_meta *element, float &t);
/// Merge out (either kind): subtracts the element's field from the running sums.
BLOBRA_API short META_MERGES(t_meta *element, double *roots, float &W);
/// Merge in of a `mel` element.
BLOBRA_API short MEL_MERGEF(t_mel *element, double *roots, float &W);
/// Merge in of a `meta` element.
BLOBRA_API short META_MERGEF(t_meta *element, double *roots, float &W);
/// Starts a ray (origin, unit direction) on the calling thread: the running sums are cleared.
BLOBRA_API void META_START(point &origin, point &direction);
/// The radii of the element's wire sphere: where a lone element's field equals W (either kind).
BLOBRA_API point META_SS(t_meta *element, float &W);
/// Make an element from a parameter list under the current transformation: 0, or -1 for a
/// parameter whose value is missing or of the wrong sort, or (mel) a singular transformation.
BLOBRA_API short mel_trans(t_mel *element, const Matrix &transform, ParamList &params);
BLOBRA_API short meta_trans(t_meta *element, const Matrix &transform, ParamList &params);
