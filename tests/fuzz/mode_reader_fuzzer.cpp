// The mode file reader: any bytes are read to the end or refused with one message, and what it
// accepts is a model whose every corner indexes its tables and whose every polygon has 3 to 16
// corners.
#include "model_fuzz.h"

#include "fotrel/fotrel.h"
#include "render/models/mode_reader.h"

#include <cstdio>

namespace {

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::make_scratch_directory("mode_reader");
    SetMessageBoxHandler(fuzzing::count_model_message);
    RiErrorHandler(RiErrorPrint);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzing::ModelRead input = fuzzing::read_model(fotrel::read_mode, "model.mode", data, size);
    const bool ok = input.ok;
    const fotrel::ModelSource &source = input.source;
    const int messages = fuzzing::model_messages();
    FUZZ_CHECK(ok ? messages == 0 : messages == 1);
    if (!ok)
        return 0;
    FUZZ_CHECK(source.root.size() == source.polygons.size());
    for (const fotrel::SourcePolygon &polygon : source.polygons) {
        FUZZ_CHECK(polygon.count >= 3 && polygon.count <= 16);
        FUZZ_CHECK(polygon.first_corner >= 0 &&
                   static_cast<std::size_t>(polygon.first_corner + polygon.count) <= source.corners.size());
    }
    for (const fotrel::SourceCorner &corner : source.corners)
        FUZZ_CHECK(corner.position >= 0 && static_cast<std::size_t>(corner.position) < source.positions.size() &&
                   static_cast<std::size_t>(corner.normal) < source.normals.size());
    return 0;
}
