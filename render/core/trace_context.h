// What a ray being traced writes lives per thread, so that many threads can trace one prepared
// scene. This part holds what the coordinate-system conversions need while shading: the space
// of the shader instance whose code is running and the node matrix of the solid being shaded.
#pragma once

#include "fotrel/types.h"

namespace fotrel {

struct TraceContext {
    // Camera space -> the space of the running shader instance; null when none is running.
    const Matrix *shader_space = nullptr;
    // Object space -> camera space of the solid being shaded; null when none is.
    const Matrix *object_to_camera = nullptr;
    // Storage for space_matrix results, valid until the thread's next call.
    Matrix space_result;
    Matrix space_scratch;
};

/// The trace context of the calling thread.
TraceContext &trace_context();

} // namespace fotrel
