// What the polygon model reader targets share: a message box that counts what a reader
// reports, and one input written to a file and read by a reader.
#pragma once

#include "fuzz_support.h"

#include "fotrel/platform.h"
#include "fotrel/types.h"
#include "render/models/model_kinds.h"

#include <cstdio>

namespace fuzzing {

/// The messages reported since the last read_model.
inline int &model_messages()
{
    static int count = 0;
    return count;
}

inline int count_model_message(const char *, const char *, unsigned)
{
    ++model_messages();
    return IDOK;
}

struct ModelRead {
    bool ok;
    fotrel::ModelSource source;
};

/// Writes the input to `name` in the scratch folder and reads it with `reader` (identity
/// transformation), counting the messages it reports.
inline ModelRead read_model(fotrel::ModelReader reader, const char *name, const std::uint8_t *data, std::size_t size)
{
    const std::string path = write_file(name, data, size);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    ModelRead result{};
    model_messages() = 0;
    result.ok = reader(file, name, IdentityMatrix, result.source);
    std::fclose(file);
    return result;
}

} // namespace fuzzing
