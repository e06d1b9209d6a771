// Binding shaders and light sources. Every kind has a named form, which looks the shader up in
// the kind's table of built-in shaders, and (for most kinds) a table form, which takes a
// descriptor supplied by the caller. Both take (name, value pointer) pairs ended by RI_NULL; the
// `V` forms take the pairs as an array ended by a null name.
#pragma once

#include "fotrel/export.h"
#include "fotrel/params.h"
#include "fotrel/shader.h"

#define FOTREL_SHADER_BINDING(Name)                                                                                    \
    FOTREL_API void Name(const char *name, ...);                                                                       \
    FOTREL_API void Name##V(const char *name, const RiParam *params);                                                  \
    FOTREL_API void Name(const t_rayshadertbl *table, ...);                                                            \
    FOTREL_API void Name##V(const t_rayshadertbl *table, const RiParam *params);

FOTREL_SHADER_BINDING(RiSurface)
FOTREL_SHADER_BINDING(RiDisplacement)
FOTREL_SHADER_BINDING(RiDeformation)
FOTREL_SHADER_BINDING(RiPainter)
FOTREL_SHADER_BINDING(RiAtmosphere)
FOTREL_SHADER_BINDING(RiInterior)
FOTREL_SHADER_BINDING(RiExterior)
FOTREL_SHADER_BINDING(RiHit)
FOTREL_SHADER_BINDING(RiReduceShadow)
FOTREL_SHADER_BINDING(RiReduceReflect)
FOTREL_SHADER_BINDING(RiReduceRefract)
FOTREL_SHADER_BINDING(RiReduceDiffuse)
FOTREL_SHADER_BINDING(RiMappingCoordinates)
FOTREL_SHADER_BINDING(RiMetaWeight)
FOTREL_SHADER_BINDING(RiBackGround)

#undef FOTREL_SHADER_BINDING

/// Adds a texture to the current attributes' list (most recent first).
FOTREL_API void RiTexture(const char *name, ...);
/// The array form; a null name empties the list, as RiTexture() does.
FOTREL_API void RiTextureV(const char *name, const RiParam *params);
/// Empties the current attributes' texture list.
FOTREL_API void RiTexture();
/// Binds the imager applied to every finished pixel.
FOTREL_API void RiImager(const char *name, ...);
FOTREL_API void RiImagerV(const char *name, const RiParam *params);

/// Creates a light source; returns its handle, or null when the name is unknown. Lights without
/// a light vector are ambient lights.
FOTREL_API t_raylight *RiLightSource(const char *name, ...);
FOTREL_API t_raylight *RiLightSourceV(const char *name, const RiParam *params);
FOTREL_API t_raylight *RiLightSource(const t_rayshadertbl *table, ...);
FOTREL_API t_raylight *RiLightSourceV(const t_rayshadertbl *table, const RiParam *params);
/// Creates a volume light source.
FOTREL_API t_raylight *RiVolumeLightSource(const char *name, ...);
FOTREL_API t_raylight *RiVolumeLightSourceV(const char *name, const RiParam *params);
FOTREL_API t_raylight *RiVolumeLightSource(const t_rayshadertbl *table, ...);
FOTREL_API t_raylight *RiVolumeLightSourceV(const t_rayshadertbl *table, const RiParam *params);
/// Switches a light source on (1) or off (0).
FOTREL_API void RiIlluminate(void *light, short on);
