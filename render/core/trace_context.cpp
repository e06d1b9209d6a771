/*
 * Gives each thread its own context, which lives until the thread ends.
 */
#include "render/core/trace_context.h"

namespace fotrel {

TraceContext &trace_context()
{
    static thread_local TraceContext context;
    return context;
}

} // namespace fotrel
