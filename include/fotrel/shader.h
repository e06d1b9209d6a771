// Shader descriptors, bound shader instances and light sources. An application adds a shader of
// its own by filling a t_rayshadertbl and passing it to the table form of a binding operation.
#pragma once

#include "fotrel/params.h"
#include "fotrel/types.h"

/// One shader: the size of its parameter block and its operations.
///
/// A light shader's `lightvector` is called first for each point a surface shader gathers light
/// at, with shading::Cl set to black. It must leave in shading::L the vector from `surface` to
/// the light (its length is the distance a shadow ray travels) and in shading::Cl the colour the
/// light can bring at most, before falloff and shadows: the light is passed over, without its
/// shadow ray and without `shade`, when every channel of Cl is below 5e-5 afterwards. `shade`
/// then sets the Cl that arrives; it returns nonzero while an area light has further samples to
/// give.
struct t_rayshadertbl {
    unsigned short paramsize;                               ///< bytes of parameter block; 0 = none
    void (*setparam)(void *param, ParamList &params);       ///< fills the block; may be null
    short (*shade)(void *param);                            ///< evaluates the shader on the shading context
    void (*lightvector)(void *param, const point &surface); ///< light shaders: sets L and Cl; else null
};

/// A bound shader.
struct t_rayshader {
    t_rayshader *next;           ///< next instance of a texture list
    const t_rayshadertbl *table; ///< the shader's descriptor
    void *param;                 ///< its parameter block
    Matrix *space;               ///< surface and displacement: camera space -> shader space
};

/// A light source. `next` links the list it was created into.
struct t_raylight : t_rayshader {
    short on; ///< 1 when created; RiIlluminate switches it
    t_raylight *next_light() const { return static_cast<t_raylight *>(next); }
};
