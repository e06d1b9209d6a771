// The reader of mode files, the renderer's own polygon format.
#pragma once

#include "fotrel/types.h"
#include "render/models/model_source.h"

#include <cstdio>

namespace fotrel {

/// Reads the polygons of a mode file into `out`, positions carried by `transform` and given
/// normals by its inverse transpose; false after reporting the line (or the area) error.
bool read_mode(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out);

} // namespace fotrel
