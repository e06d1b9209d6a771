// The entries of a batch file: the scripts its "<<" lines name, in order, found as a render of
// the batch finds them. A farm renders each entry as a job of its own.
#pragma once

#include <string>
#include <vector>

namespace cli {

/// The scripts a batch names, up to its end or its first error.
struct BatchEntries {
    std::vector<std::string> scripts; ///< found from the batch file's folder unless absolute
    int error_line = 0;               ///< the line of the batch's error; 0 when it has none
    std::string read_error;           ///< the batch file cannot be read: why
};

/// Reads the batch `path` with the rules of a batch render: "<<" followed by a script's name
/// (with an extension it must be ".ray"; without one ".ray" is added); numbers, a missing name
/// and words that are too long are errors, which end the list there. Stops once `wanted`
/// entries are known (0 reads them all).
BatchEntries read_batch_entries(const std::string &path, std::size_t wanted = 0);

/// The message of a batch error, as the render of the batch gives it.
std::string batch_error_text(const std::string &path, int line);

} // namespace cli
