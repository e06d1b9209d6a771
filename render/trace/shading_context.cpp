// The shading variables of each tracing thread.
#include "fotrel/shading.h"

namespace shading {

// This first block, down to HitPart, is what save_state copies for each stack level.
constinit thread_local color Cs, Os, Ci, Oi;
constinit thread_local float eta, CurrentIOR = 1, HitEntry, HitExit;
constinit thread_local point P, dPdu, dPdv, N, I, E;
constinit thread_local short LightSample;
constinit thread_local void *HitPart;

// These stay outside save_state. HitContext carries them across a secondary ray, except L and Cl,
// which bring the ray's result back.
constinit thread_local point L;
constinit thread_local color Cl;
constinit thread_local float u, v, s, t, s_raw, t_raw;
constinit thread_local float TextureBlend[3];
constinit thread_local float MetaWeight = 1;
constinit thread_local const t_rayshader *CurrentLight;
constinit thread_local GraphicsState *CurrentAttributes;
constinit thread_local RtShadingFunction CurrentShadingFunction;
constinit thread_local float IsotropicPair[2];
constinit thread_local short RayDepth;
constinit thread_local GraphicsState *HitAttribute;
constinit thread_local SceneNode *CurrentSolid;

namespace {
constinit thread_local ShadingStack stack{};
constinit thread_local IORStack iors{};
} // namespace

// The table is filled on a thread's first call with the addresses of that thread's own variables,
// so another thread must fetch its own.
const ShadingPointers &pointers()
{
    static thread_local const ShadingPointers each_thread{&Cs,       &Os,      &Ci, &Oi, &Cl, &eta, &CurrentIOR,
                                                          &HitEntry, &HitExit, &u,  &v,  &s,  &t,   &P,
                                                          &dPdu,     &dPdv,    &N,  &I,  &E,  &L};
    return each_thread;
}

void save_state(ShadingState &saved)
{
    // The values are positional: their order must match the members of ShadingState, as in
    // reset_context.
    saved = {Cs, Os, eta, CurrentIOR, P, dPdu, dPdv, N, I, Ci, Oi, E, HitEntry, HitExit, LightSample, HitPart};
}

void restore_state(const ShadingState &saved)
{
    Cs = saved.Cs;
    Os = saved.Os;
    eta = saved.eta;
    CurrentIOR = saved.CurrentIOR;
    P = saved.P;
    dPdu = saved.dPdu;
    dPdv = saved.dPdv;
    N = saved.N;
    I = saved.I;
    Ci = saved.Ci;
    Oi = saved.Oi;
    E = saved.E;
    HitEntry = saved.HitEntry;
    HitExit = saved.HitExit;
    LightSample = saved.LightSample;
    HitPart = saved.HitPart;
}

bool ShadingStack::push()
{
    // A full stack saves nothing and returns false; the caller must then skip its pop, or it would
    // restore an outer level.
    if (level >= ShadingStackDepth)
        return false;
    save_state(entries[level++]);
    return true;
}

void ShadingStack::pop()
{
    if (level > 0)
        restore_state(entries[--level]);
}

void IORStack::push(float index)
{
    // Past Depth the old index is not stored but count still grows, so pushes and pops stay
    // paired.
    if (count < Depth)
        saved[count] = CurrentIOR;
    ++count;
    CurrentIOR = index;
}

void IORStack::pop()
{
    if (count == 0)
        return;
    --count;
    // Popping from Depth + 1 to Depth leaves CurrentIOR as it is; the next pop restores
    // saved[Depth - 1].
    if (count < Depth)
        CurrentIOR = saved[count];
}

float IORStack::below_top() const
{
    if (count == 0)
        return CurrentIOR;
    // Gives the index in force before the latest push: after pushing 1.5 over 1, count is 1 and
    // saved[0] gives 1. Deeper than Depth, the last stored index stands in.
    return count <= Depth ? saved[count - 1] : saved[Depth - 1];
}

ShadingStack &shading_stack() { return stack; }
IORStack &ior_stack() { return iors; }

void reset_context()
{
    restore_state(ShadingState{{}, {}, 0, 1, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, nullptr});
    L = {};
    Cl = {};
    u = v = s = t = s_raw = t_raw = 0;
    TextureBlend[0] = TextureBlend[1] = TextureBlend[2] = 0;
    MetaWeight = 1;
    CurrentLight = nullptr;
    CurrentAttributes = nullptr;
    CurrentShadingFunction = nullptr;
    IsotropicPair[0] = IsotropicPair[1] = 0;
    RayDepth = 0;
    HitAttribute = nullptr;
    CurrentSolid = nullptr;
    // Open levels are dropped without being restored, since the variables already hold their
    // starting values.
    stack.level = 0;
    iors.count = 0;
}

} // namespace shading
