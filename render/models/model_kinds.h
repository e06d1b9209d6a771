// What the three polygon model kinds share: the common create (parameters, file, reader, model)
// and the operations on the model instance.
#pragma once

#include "fotrel/primitive.h"
#include "render/models/model_source.h"

#include <cstdio>

namespace fotrel {

/// A file reader: false after it reported the file's error.
using ModelReader = bool (*)(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out);

/// The common create: the parameters (`name`, `interpolate`, `turn`, `mode`), the file (a
/// ".VNP" name opens its ".VNI" twin when there is one), the reader, the model.
void create_model(void *instance, ParamList &params, ModelReader reader);

short model_intersect_eye(const void *instance);
short model_intersect(const void *instance);
void model_derivatives_of(const void *instance, const Matrix &node_matrix);
short no_mapping(const void *instance);
int model_wire_of(const void *instance, const Matrix &node_matrix, SegmentDrawer &drawer);
bool model_bounds(const void *instance, BoundingBox &box);

} // namespace fotrel
