// The attribute record: what every primitive declared while it is current takes over.
#pragma once

#include "fotrel/types.h"

struct t_rayshader;
struct BoundRecord;

/// Wrap modes of the texture coordinates s and t.
enum : short {
    WRAP_PERIODIC = 0, ///< repeat outside 0..1
    WRAP_CLAMP = 1,    ///< clamp to 0..1
    WRAP_BLACK = 2,    ///< outside 0..1 is no texture
};

/// The attribute record, fields in their fixed order. The record is copied whole by
/// RiAttributeBegin; the fields without a setter keep their defaults.
struct GraphicsState {
    GraphicsState *link;       ///< the enclosing record (RiAttributeBegin)
    BoundRecord *bound;        ///< current bounding volume (RiBound)
    color surface_color;       ///< surface colour (RiColor)
    color opacity;             ///< surface opacity (RiOpacity)
    color backcolor;           ///< colour of a ray of a group with this record that hits nothing
    float refraction_index;    ///< RiRefract
    float isotropic[2];        ///< RiIsotropic
    RtShadingFunction shading; ///< RiShading
    float reserved_float;
    const char *interpolation;
    short reserved_word;
    short s_wrap, t_wrap; ///< WRAP_PERIODIC, WRAP_CLAMP or WRAP_BLACK
    t_rayshader *surface;
    t_rayshader *displacement;
    t_rayshader *atmosphere;
    t_rayshader *interior;
    t_rayshader *exterior;
    t_rayshader *hit;
    t_rayshader *textures; ///< head of the list of texture shader instances
    t_rayshader *reduce_shadow;
    t_rayshader *reduce_reflect;
    t_rayshader *reduce_refract;
    t_rayshader *reduce_diffuse;
    t_rayshader *mapping_coordinates;
    t_rayshader *meta_weight;
    t_rayshader *background;
    const float (*u_basis)[4];
    short u_step;
    const float (*v_basis)[4];
    short v_step;
    float texture_s[4]; ///< s at the four corners (RiTextureCoordinates)
    float texture_t[4]; ///< t at the four corners
};
