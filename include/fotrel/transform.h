// The current transformation, its stack, named coordinate systems and the conversions of points
// and normals between spaces. Angles are in radians.
//
// Rendering happens in camera space (also called "current"). The current transformation maps
// whatever is declared next from its object space into camera space.
#pragma once

#include "fotrel/export.h"
#include "fotrel/types.h"

/// CurrentTransform = T * CurrentTransform, T the translation by (dx, dy, dz).
FOTREL_API void RiTranslate(float dx, float dy, float dz);
/// Scales rows 0, 1 and 2 of CurrentTransform by sx, sy and sz.
FOTREL_API void RiScale(float sx, float sy, float sz);
/// CurrentTransform = R * CurrentTransform, R the rotation by `a` about the x, y or z axis.
FOTREL_API void _RiRotX(float a);
FOTREL_API void _RiRotY(float a);
FOTREL_API void _RiRotZ(float a);
/// Rotation by `a` about the axis (x, y, z); a zero-length axis leaves the transformation as it is.
FOTREL_API void _RiRotate(float a, float x, float y, float z);
/// CurrentTransform = m * CurrentTransform over columns 0..2; column 3 is kept.
FOTREL_API void RiConcatTransform(const float m[][4]);
/// CurrentTransform = m.
FOTREL_API void RiTransform(const float m[][4]);
/// Null: back to the matrix saved by the innermost open RiTransformBegin (the identity if none is
/// open). A name: CurrentTransform = the matrix from camera space to that space.
FOTREL_API void RiIdentity(const char *name);
/// Saves CurrentTransform on the transform stack (64 levels).
FOTREL_API void RiTransformBegin();
/// Restores the CurrentTransform saved by the matching RiTransformBegin.
FOTREL_API void RiTransformEnd();
/// Names the space whose object coordinates CurrentTransform maps to camera space (32 names).
FOTREL_API void RiCoordinateSystem(const char *name);
/// Carries the n points of p from space `from` to space `to` in place; returns p.
FOTREL_API point *RiTransformPoints(const char *from, const char *to, int n, point *p);
/// Returns p carried from space `from` to space `to`.
FOTREL_API point transform(const char *from, const char *to, const point &p);
/// Returns p carried from camera space to space `to`.
FOTREL_API point transform(const char *to, const point &p);
/// Returns c converted from the colour space `from` to `to`: "rgb", "hsv" (h in degrees, s and v
/// in 0..1), "xyz", "xyY" or "YIQ", passing through RGB (from "rgb" only to another space).
/// Any other pair reports "%sから%sへの変換はサポートしていません" and returns black. c is not
/// changed; it is taken by reference so that a braced list still names a point.
FOTREL_API color transform(const char *from, const char *to, color &c);
/// Returns p * m with translation.
FOTREL_API point eyetransform(const point &p, const float m[][4]);
/// Returns v * m without translation (upper-left 3x3 only).
FOTREL_API point eyerotate(const point &v, const float m[][4]);
/// Returns the normal n carried by m: n * transpose(inverse of the upper-left 3x3), not normalised.
FOTREL_API point eyenormal(const point &n, const float m[][4]);
