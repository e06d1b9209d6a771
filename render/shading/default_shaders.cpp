// The shaders every render starts with.
#include "render/shading/default_shaders.h"

#include "fotrel/reflectance.h"
#include "fotrel/shaders.h"
#include "render/core/render_context.h"

namespace fotrel {

// The shading function is written straight into the default record, while the Ri calls bind to the
// current attributes, so those must be in place first.
void bind_default_shaders()
{
    render_context().default_attributes.shading = blinn;
    RiReduceShadowV("hall", nullptr);
    RiReduceReflectV("hall", nullptr);
    RiReduceRefractV("hall", nullptr);
    RiReduceDiffuseV("hall", nullptr);
    RiSurfaceV("matte", nullptr);
}

} // namespace fotrel
