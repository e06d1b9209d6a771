// The scene: solids built from primitives, their instances and the groups that say which lights
// illuminate each object and which objects it reflects, refracts and receives diffuse light from.
// Handles are opaque pointers that a caller stores and passes back unchanged.
#pragma once

#include "fotrel/export.h"
#include "fotrel/params.h"

struct SceneNode;
struct SceneInstance;
struct SceneGroup;

/// Opens a solid of the given type ("primitive", "union", "difference", "intersection";
/// anything else groups like a union, except that missing the first child misses the solid).
FOTREL_API SceneNode *RiSolidBegin(const char *type);
FOTREL_API void RiSolidEnd();

/// Makes a primitive of the named kind from the (name, value pointer) pairs that follow, ended
/// by RI_NULL; links it into the current solid or the list of objects. Null on error.
FOTREL_API SceneNode *RiPrimitive(const char *kind, ...);
FOTREL_API SceneNode *RiPrimitiveV(const char *kind, const RiParam *params);

/// Instances an object into the current group: at top level that makes it visible.
FOTREL_API SceneInstance *RiSolidInstance(void *object);
/// Instances an object and opens its own group, where its lights and the objects it reflects,
/// refracts and receives diffuse light from are listed.
FOTREL_API void RiPrimitiveBegin(void *object);
FOTREL_API void RiPrimitiveEnd();
FOTREL_API SceneGroup *RiLightBegin(void *light);
FOTREL_API void RiLightEnd();
FOTREL_API SceneGroup *RiReflectBegin(void *object);
FOTREL_API void RiReflectEnd();
FOTREL_API SceneGroup *RiRefractBegin(void *object);
FOTREL_API void RiRefractEnd();
FOTREL_API SceneGroup *RiDiffuseBegin(void *object);
FOTREL_API void RiDiffuseEnd();
/// Inside a primitive block: gives the object a group that shares an existing group's light
/// (or object) and instance list.
FOTREL_API void RiLightInstance(void *group);
FOTREL_API void RiReflectInstance(void *group);
FOTREL_API void RiRefractInstance(void *group);
/// Inside a primitive block: the object takes the attribute record `attributes`.
FOTREL_API void RiAttributeInstance(void *attributes);
/// Inside a light, reflect, refract or diffuse group: distributed sampling of its rays.
FOTREL_API void RiRadiosity(short mode, float value);

/// Names a handle; a name given again takes the new value. Returns the stored name.
FOTREL_API const char *RiRegistName(const char *name, void *value);
/// The value named `name`, or null.
FOTREL_API void *RiGetName(const char *name);

/// Bounds what is declared next under the current attributes by the box
/// (xmin, xmax, ymin, ymax, zmin, zmax) in the current object space.
FOTREL_API void RiBound(const float *box);
