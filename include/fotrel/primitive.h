// The primitive interface: every geometric kind is one constant descriptor of operations on its
// instance data. The tracer talks to a primitive only through these operations and the shading
// variables (E, I, HitEntry, HitExit, HitAttribute, HitPart, P, N, u, v, dPdu, dPdv).
#pragma once

#include "fotrel/export.h"
#include "fotrel/params.h"
#include "fotrel/types.h"

/// One line of a wire frame, camera space.
struct WireSegment {
    point from, to;
};

/// Receives the wire frames of the primitives.
class SegmentDrawer {
public:
    virtual ~SegmentDrawer() = default;
    /// Draws `count` segments; returns nonzero when it drew them.
    virtual int draw(int count, const WireSegment *segments) = 0;
    /// Draws what follows in another colour, 0..255 a channel (a model's layers); the drawer
    /// starts each primitive in its attribute colour.
    virtual void set_colour(float, float, float) {}
};

/// An axis-aligned box in camera space.
struct BoundingBox {
    point min, max;
};

/// One primitive kind. Entries a kind does not provide are null.
struct t_rayprimitivetbl {
    unsigned short size; ///< bytes of instance data
    /// Fills the zero-filled instance from the parameter list, converted to camera space with
    /// the current transformation.
    void (*create)(void *instance, ParamList &params);
    /// Ray from the camera origin along I: 0 for a miss, else sets HitEntry <= HitExit and
    /// returns a nonzero count.
    short (*intersect_eye)(const void *instance);
    /// The same for the ray E + t I.
    short (*intersect)(const void *instance);
    /// Writes the unit outward normal N at P.
    void (*normal)(const void *instance);
    /// Writes the tangents dPdu and dPdv at P, after mapping.
    void (*derivatives)(const void *instance, const Matrix &node_matrix);
    /// Writes u and v (0..1) for P; nonzero when it wrote them.
    short (*mapping)(const void *instance);
    /// Hands the wire frame to the drawer and returns its result.
    int (*wire)(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
    /// The metaball group hook; null for every kind but the metaball elements.
    void (*group)(const void *instance);
    /// A camera-space box that contains every hit the kind can report; false for kinds
    /// without bounds (planes, half-spaces).
    bool (*bounds)(const void *instance, BoundingBox &box);
};

/// One row of the primitive table.
struct PrimitiveKind {
    const char *name;
    const t_rayprimitivetbl *(*descriptor)();
};

/// The primitive kinds in search order, ended by a row with a null name.
FOTREL_API extern const PrimitiveKind PrimitiveTable[];

/// The descriptor of the named kind, or null (no message).
FOTREL_API const t_rayprimitivetbl *find_primitive_kind(const char *name);
