// What a model file reader hands on: the file's tables converted to camera space, its polygons as
// corners indexing those tables, and how the polygons are grouped. The polygon model is built
// from it (normals, hierarchy, bounds); a reader only parses.
#pragma once

#include "fotrel/graphics_state.h"
#include "fotrel/types.h"

#include <string>
#include <vector>

namespace fotrel {

/// One corner of a polygon: indices into the source's tables, -1 where the corner has none
/// (every corner has a position and a normal slot; colour and texture coordinates may be absent).
struct SourceCorner {
    int position;
    int normal;
    int colour = -1;
    int uvw = -1;
};

/// One polygon: `count` corners from `first_corner` on.
struct SourcePolygon {
    int first_corner;
    short count;        // 3 or more
    bool normals_given; // the file gave its corners' normals (they count only with content flag 2)
    int part;           // index into `parts` (a DXF layer, a VNI attribute), or -1
};

/// A named part: a DXF layer (with its colour number) or a VNI attribute.
struct ModelPart {
    std::string name;
    short colour_number = 0;             // DXF group 62; 0 for VNI attributes
    GraphicsState *registered = nullptr; // RiGetName(name) when the entry was complete
};

struct ModelSource {
    std::vector<point> positions; // camera space (eyetransform with the current transformation)
    /// Camera space (eyenormal), zero where the file gave none: the model's normals step adds
    /// every polygon's corner normals to the normals its corners share.
    std::vector<point> normals;
    std::vector<color> colours;
    std::vector<point> uvws; // u, v, w as given
    std::vector<SourceCorner> corners;
    std::vector<SourcePolygon> polygons;
    std::vector<ModelPart> parts;

    /// The root's children in the order the reader made them: a polygon (its index, >= 0) or a
    /// group (-1 - its index in `groups`). The model lists them in reverse, as pushing each at
    /// the front of the list does.
    std::vector<int> root;
    /// Each group's polygons (a DXF polyline's), in the order the reader made them.
    std::vector<std::vector<int>> groups;
    /// The order in which the normals step runs over the polygons: where the reader would run
    /// it (a mode polygon or a 3D face when it is read, a mesh's triangles at its SEQEND, a
    /// VNI triangle at its end). Shared normals are sums, and their order fixes the rounding.
    std::vector<int> normals_order;
};

/// Reports a reader's line error, "NAME(PLACE) :\tファイルFILE(LINE)に誤りがある": READER is
/// "MODE", "DXF" or "CVNI", PLACE a number naming where the reader found it.
void report_line_error(const char *reader, int place, const char *file_name, long line);

} // namespace fotrel
