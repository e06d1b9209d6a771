// The reader of DXF drawings (ASCII form): the LAYER table and the 3DFACE, POLYLINE, VERTEX and
// SEQEND entities, handed on as a ModelSource.
#pragma once

#include "fotrel/types.h"
#include "render/models/model_source.h"

#include <cstdio>

namespace fotrel {

/// Reads the DXF drawing from `file` into `out`: every position converted with `transform`
/// (object to camera space), normals zero, 3D faces on the root, each polyline a group of its
/// own, layers as parts. On a fault of the file reports the line error naming `file_name` and the
/// number of lines read so far, and returns false; `out` is then partly filled and not to be
/// used. Meshes larger than MaxDxfPoolEntries vertices, or a drawing of more than
/// MaxDxfPolygons polygons or MaxDxfPositions positions, are refused the same way before
/// anything is allocated for them.
bool read_dxf(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out);

/// The most vertices one polyline's pool may hold (4 194 304).
inline constexpr long long MaxDxfPoolEntries = 1LL << 22;
/// The most polygons (8 388 608) and positions (8 388 608) of a whole drawing.
inline constexpr long long MaxDxfPolygons = 1LL << 23;
inline constexpr long long MaxDxfPositions = 1LL << 23;

} // namespace fotrel
