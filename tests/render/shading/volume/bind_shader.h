// Binds a shader by name through the array form of its kind's operation, as the script binding
// does, and returns the instance that took its place.
#pragma once

#include "fotrel/shaders.h"
#include "render/core/render_context.h"
#include "render/shading/shader_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace testing_support {

/// `params` without its end: the null pair is added here.
inline const t_rayshader *bind_shader(fotrel::ShaderKind kind, const char *name, std::vector<RiParam> params)
{
    using fotrel::ShaderKind;
    params.push_back({nullptr, nullptr});
    const RiParam *list = params.data();
    GraphicsState &attributes = *fotrel::render_context().attributes;
    switch (kind) {
    case ShaderKind::Surface: RiSurfaceV(name, list); return attributes.surface;
    case ShaderKind::Atmosphere: RiAtmosphereV(name, list); return attributes.atmosphere;
    case ShaderKind::Interior: RiInteriorV(name, list); return attributes.interior;
    case ShaderKind::Exterior: RiExteriorV(name, list); return attributes.exterior;
    case ShaderKind::ReduceShadow: RiReduceShadowV(name, list); return attributes.reduce_shadow;
    case ShaderKind::ReduceReflect: RiReduceReflectV(name, list); return attributes.reduce_reflect;
    case ShaderKind::ReduceRefract: RiReduceRefractV(name, list); return attributes.reduce_refract;
    case ShaderKind::ReduceDiffuse: RiReduceDiffuseV(name, list); return attributes.reduce_diffuse;
    case ShaderKind::Imager: RiImagerV(name, list); return fotrel::render_context().shaders.imager;
    default: ADD_FAILURE() << "not a kind bound by name here"; return nullptr;
    }
}

} // namespace testing_support
