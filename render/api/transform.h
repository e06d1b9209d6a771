// The current transformation and its stack, as the rest of the library sees them.
#pragma once

#include "fotrel/types.h"

namespace fotrel {

/// CurrentTransform: object space of what is declared next -> camera space.
const Matrix &current_transform();

/// Empties the transform stack and the named spaces and sets CurrentTransform to the identity.
void reset_transforms();

/// The matrix M with p_to = p_from * M. The result lives in per-thread storage that the
/// thread's next call overwrites.
const Matrix *space_matrix(const char *from, const char *to);

} // namespace fotrel
