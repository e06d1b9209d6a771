// The shading context: the state of the ray being shaded, under the shading-language names.
// Shaders, reflectance functions, light shaders and primitive operations exchange it through
// these variables instead of arguments. Each thread that traces rays has its own set, so shader
// code reads and writes them freely.
#pragma once

#include "fotrel/export.h"
#include "fotrel/types.h"

struct GraphicsState;
struct SceneNode;
struct t_rayshader;

namespace shading {

/// The per-ray block, saved whole before a secondary ray is traced and restored afterwards.
struct ShadingState {
    color Cs;          ///< surface colour of the hit
    color Os;          ///< surface opacity of the hit
    float eta;         ///< relative index of refraction at this hit
    float CurrentIOR;  ///< index of the medium the ray travels in
    point P;           ///< hit point, camera space
    point dPdu, dPdv;  ///< surface tangents along u and v
    point N;           ///< unit shading normal, facing the incoming ray
    point I;           ///< unit ray direction
    color Ci;          ///< output colour of the ray
    color Oi;          ///< output opacity of the ray
    point E;           ///< ray origin, camera space
    float HitEntry;    ///< distance to the start of the nearest hit interval
    float HitExit;     ///< distance to its end
    short LightSample; ///< sample counter of area lights
    void *HitPart;     ///< the part (face) of a model primitive that was hit
};

// The variables of the per-ray block.
FOTREL_API extern thread_local constinit color Cs, Os, Ci, Oi;
FOTREL_API extern thread_local constinit float eta, CurrentIOR, HitEntry, HitExit;
FOTREL_API extern thread_local constinit point P, dPdu, dPdv, N, I, E;
FOTREL_API extern thread_local constinit short LightSample;
FOTREL_API extern thread_local constinit void *HitPart;

// The other context variables, not saved per ray.
FOTREL_API extern thread_local constinit point L;               ///< towards the light; its length is the distance
FOTREL_API extern thread_local constinit color Cl;              ///< colour arriving along L
FOTREL_API extern thread_local constinit float u, v;            ///< surface parameters in 0..1
FOTREL_API extern thread_local constinit float s, t;            ///< texture coordinates, wrapped
FOTREL_API extern thread_local constinit float s_raw, t_raw;    ///< texture coordinates before wrapping
FOTREL_API extern thread_local constinit float TextureBlend[3]; ///< blend weights left by a texture shader
FOTREL_API extern thread_local constinit float MetaWeight;      ///< left by a meta-weight shader; 1 without one
FOTREL_API extern thread_local constinit const t_rayshader *CurrentLight;  ///< shader whose code is running
FOTREL_API extern thread_local constinit GraphicsState *CurrentAttributes; ///< attributes of the hit node
FOTREL_API extern thread_local constinit RtShadingFunction CurrentShadingFunction;
FOTREL_API extern thread_local constinit float IsotropicPair[2];
FOTREL_API extern thread_local constinit short RayDepth; ///< 0 for primary rays, +1 per secondary level
FOTREL_API extern thread_local constinit GraphicsState
    *HitAttribute; ///< set by a primitive to replace the node's attributes
FOTREL_API extern thread_local constinit SceneNode *CurrentSolid; ///< the node whose surface is shaded

/// The calling thread's variables, reached through pointers that always point at the same
/// storage of that thread.
struct ShadingPointers {
    color *Cs, *Os, *Ci, *Oi, *Cl;
    float *eta, *CurrentIOR, *HitEntry, *HitExit, *u, *v, *s, *t;
    point *P, *dPdu, *dPdv, *N, *I, *E, *L;
};
FOTREL_API const ShadingPointers &pointers();

/// Copies the per-ray block out of the variables, or back into them.
FOTREL_API void save_state(ShadingState &saved);
FOTREL_API void restore_state(const ShadingState &saved);

/// Depth of the shading stack and of the secondary-ray levels.
inline constexpr int ShadingStackDepth = 16;

/// The saved per-ray blocks of the enclosing rays, indexed by secondary-ray level.
struct FOTREL_API ShadingStack {
    ShadingState entries[ShadingStackDepth];
    int level = 0;

    /// Saves the variables at the current level and goes one level deeper; false when all
    /// levels are in use (nothing is saved then).
    bool push();
    /// Goes one level up and restores the variables saved there.
    void pop();
};

/// The stack of media a ray travels through: CurrentIOR is saved on entering or leaving a
/// surface and restored after its shader ran.
struct FOTREL_API IORStack {
    static constexpr int Depth = 64;
    float saved[Depth];
    int count = 0;

    /// Saves CurrentIOR and makes `index` current.
    void push(float index);
    /// Restores the CurrentIOR saved by the matching push.
    void pop();
    /// The CurrentIOR that the innermost push saved (the medium before the last surface), or
    /// CurrentIOR itself when nothing is pushed.
    float below_top() const;
};

FOTREL_API ShadingStack &shading_stack();
FOTREL_API IORStack &ior_stack();

/// Sets every variable of the calling thread to its state before any ray: zero, with
/// CurrentIOR and MetaWeight 1 and empty stacks.
FOTREL_API void reset_context();

} // namespace shading
