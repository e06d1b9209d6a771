// The message of the last failed open, kept per thread.
#pragma once

#include <string>
#include <string_view>

namespace mipmap {

/// "name: reason" in at most 79 bytes: a reason is cut to 56 bytes, then a long name loses its
/// beginning to "..." so that the end of the file name and the reason stay readable.
std::string format_map_error(std::string_view name, std::string_view reason);

/// Makes format_map_error(name, reason) the calling thread's last error.
void set_map_error(std::string_view name, std::string_view reason);

} // namespace mipmap
