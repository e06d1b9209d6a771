/*
 * Builds the context on the first call and returns that same object afterwards.
 */
#include "render/core/render_context.h"

namespace fotrel {

RenderContext &render_context()
{
    static RenderContext context;
    return context;
}

} // namespace fotrel
