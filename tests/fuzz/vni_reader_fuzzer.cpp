// The VNI file reader: any bytes are read to the closing brace or refused with at most one
// message (none when a triangle comes before its shell's number), and what it accepts is a
// source whose every triangle has three corners indexing its tables and a part of its table.
#include "model_fuzz.h"

#include "fotrel/fotrel.h"
#include "render/models/vni_reader.h"

#include <cstdio>

namespace {

// -1 (no entry) where `may_be_absent`, else an index into a table of `size` entries.
bool indexes(int index, std::size_t size, bool may_be_absent)
{
    return (may_be_absent && index == -1) || (index >= 0 && static_cast<std::size_t>(index) < size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("vni_reader");
    SetMessageBoxHandler(fuzzing::count_model_message);
    RiErrorHandler(RiErrorPrint);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::ModelRead input = fuzzing::read_model(fotrel::read_vni, "model.vni", data, size);
    const bool ok = input.ok;
    const fotrel::ModelSource &source = input.source;
    const int messages = fuzzing::model_messages();
    FUZZ_CHECK(ok ? messages == 0 : messages <= 1);
    if (!ok)
        return 0;
    const std::size_t triangles = source.polygons.size();
    FUZZ_CHECK(source.root.size() == triangles && source.normals_order.size() == triangles);
    FUZZ_CHECK(source.corners.size() == 3 * triangles);
    for (std::size_t i = 0; i < triangles; ++i) {
        const fotrel::SourcePolygon &polygon = source.polygons[i];
        FUZZ_CHECK(polygon.count == 3 && polygon.first_corner == static_cast<int>(3 * i));
        FUZZ_CHECK(source.root[i] == static_cast<int>(i) && source.normals_order[i] == static_cast<int>(i));
        FUZZ_CHECK(indexes(polygon.part, source.parts.size(), true));
    }
    for (const fotrel::SourceCorner &corner : source.corners) {
        FUZZ_CHECK(indexes(corner.position, source.positions.size(), false));
        FUZZ_CHECK(indexes(corner.normal, source.normals.size(), false));
        FUZZ_CHECK(indexes(corner.colour, source.colours.size(), true));
        FUZZ_CHECK(indexes(corner.uvw, source.uvws.size(), true));
    }
    for (const fotrel::ModelPart &part : source.parts)
        FUZZ_CHECK(!part.name.empty() && part.name.size() <= fotrel::VniWordMax);
    return 0;
}
