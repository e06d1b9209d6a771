// The shader kinds without built-in shaders: every name is unknown to them, and an application
// binds a shader of its own of these kinds by its descriptor, through the table forms.
#include "render/shading/shader_tables.h"

namespace fotrel {

const ShaderEntry DeformationShaders[] = {TableEnd};
const ShaderEntry BackgroundShaders[] = {TableEnd};

} // namespace fotrel
