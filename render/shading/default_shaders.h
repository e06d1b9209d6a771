// The shaders every render starts with.
#pragma once

namespace fotrel {

/// Binds hall as the four attenuations and matte as the surface of the current attributes, each
/// without parameters, and makes blinn the default record's shading function.
void bind_default_shaders();

} // namespace fotrel
