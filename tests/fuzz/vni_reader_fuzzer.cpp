// The VNI file reader: any bytes are read to the closing brace or refused with at most one
// message (none when a triangle comes before its shell's number), and what it accepts is a
// source whose every triangle has three corners indexing its tables and a part of its table.
#include "fuzz_support.h"

#include "fotrel/fotrel.h"
#include "render/models/vni_reader.h"

#include <cstdio>

namespace {

int messages = 0;

int counting_box(const char *, const char *, unsigned)
{
    ++messages;
    return 0;
}

constexpr Matrix Identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// -1 (no entry) where `may_be_absent`, else an index into a table of `size` entries.
bool indexes(int index, std::size_t size, bool may_be_absent)
{
    return (may_be_absent && index == -1) || (index >= 0 && static_cast<std::size_t>(index) < size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("vni_reader");
    SetMessageBoxHandler(counting_box);
    RiErrorHandler(RiErrorPrint);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzzing::write_file("model.vni", data, size);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    fotrel::ModelSource source;
    messages = 0;
    const bool ok = fotrel::read_vni(file, "model.vni", Identity, source);
    std::fclose(file);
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
