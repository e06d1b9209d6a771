// The parameters several surface shaders take, as rows for their tables. A shader's block names
// its field after the parameter (Ka, ka, Kd, Ks, roughness, specularcolor), so one row serves
// every block `B`; where the shaders give a parameter different defaults, each passes its own.
#pragma once

#include "render/params/param_table.h"

namespace fotrel {

/// What plastic, and links after it, report when their list is wrong.
inline constexpr const char *PlasticMessage = "プラスチックのパラメータに誤りがある";

// "Ka" (the weight of the ambient light) is 1 wherever it is spelled with a capital; the
// patterned shaders take a constant ambient level "ka" instead. "Kd" and "Ks" weigh the diffuse
// light and the highlight; "roughness" and "specularcolor" shape and colour the highlight.
// clang-format off
template <class B> constexpr ParamRow<B> AmbientRow = param<&B::Ka>("Ka", 1);
template <class B> constexpr ParamRow<B> SpecularColourRow = param<&B::specularcolor>("specularcolor", {1, 1, 1});
template <class B> constexpr auto ambient_level_row(float fallback) { return param<&B::ka>("ka", fallback); }
template <class B> constexpr auto diffuse_row(float fallback) { return param<&B::Kd>("Kd", fallback); }
template <class B> constexpr auto specular_row(float fallback) { return param<&B::Ks>("Ks", fallback); }
template <class B> constexpr auto roughness_row(float fallback) { return param<&B::roughness>("roughness", fallback); }
// clang-format on

} // namespace fotrel
