// Where the script engine makes its private temporary files.
#pragma once

#include <string>

namespace script {

/// $TMPDIR, else $TMP, else /tmp, without trailing slashes.
std::string temporary_directory();

} // namespace script
