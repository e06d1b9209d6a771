// The DXF reader: each input is written to a file and read as a drawing. A drawing that reads
// leaves a source whose every index points into its tables; one that does not has reported
// exactly one line error, and a drawing that reads has reported nothing.
#include "model_fuzz.h"

#include "fotrel/platform.h"
#include "render/models/dxf_reader.h"

#include <cstdio>

namespace {

template <typename Table>
bool inside(int index, const Table &table)
{
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

void check_polygon(const fotrel::ModelSource &source, int p)
{
    FUZZ_CHECK(inside(p, source.polygons));
    const fotrel::SourcePolygon &polygon = source.polygons[static_cast<std::size_t>(p)];
    FUZZ_CHECK(polygon.count >= 3 && polygon.count <= 4);
    FUZZ_CHECK(polygon.first_corner >= 0 &&
               static_cast<std::size_t>(polygon.first_corner) + static_cast<std::size_t>(polygon.count) <=
                   source.corners.size());
    FUZZ_CHECK(!polygon.normals_given);
    FUZZ_CHECK(polygon.part == -1 || inside(polygon.part, source.parts));
    for (int i = 0; i < polygon.count; ++i) {
        const fotrel::SourceCorner &corner = source.corners[static_cast<std::size_t>(polygon.first_corner + i)];
        FUZZ_CHECK(inside(corner.position, source.positions));
        FUZZ_CHECK(corner.normal == corner.position);
        FUZZ_CHECK(corner.colour == -1 && corner.uvw == -1);
    }
}

void check_source(const fotrel::ModelSource &source)
{
    FUZZ_CHECK(source.normals.size() == source.positions.size());
    FUZZ_CHECK(static_cast<long long>(source.polygons.size()) <= fotrel::MaxDxfPolygons);
    FUZZ_CHECK(static_cast<long long>(source.positions.size()) <= fotrel::MaxDxfPositions);
    std::size_t listed = 0, groups = 0;
    for (const int entry : source.root) {
        if (entry >= 0) {
            check_polygon(source, entry);
            ++listed;
            continue;
        }
        FUZZ_CHECK(inside(-1 - entry, source.groups));
        ++groups;
        for (const int p : source.groups[static_cast<std::size_t>(-1 - entry)]) {
            check_polygon(source, p);
            ++listed;
        }
    }
    // Every group is on the root and every polygon on the root or in a group.
    FUZZ_CHECK(groups == source.groups.size());
    FUZZ_CHECK(listed == source.polygons.size());
    FUZZ_CHECK(source.normals_order.size() <= source.polygons.size());
    for (const int p : source.normals_order)
        FUZZ_CHECK(inside(p, source.polygons));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("dxf_reader");
    SetMessageBoxHandler(fuzzing::count_model_message);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::ModelRead input = fuzzing::read_model(fotrel::read_dxf, "model.dxf", data, size);
    const bool read = input.ok;
    const fotrel::ModelSource &source = input.source;
    const int messages = fuzzing::model_messages();
    FUZZ_CHECK(messages == (read ? 0 : 1));
    if (read)
        check_source(source);
    return 0;
}
