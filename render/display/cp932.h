// Text in code page 932, the encoding of files the renderer writes for other programs.
#pragma once

#include <string>
#include <string_view>

namespace fotrel {

/// `text` (UTF-8) in CP932. Bytes that are not valid UTF-8 or have no CP932 form are passed
/// through unchanged.
std::string utf8_to_cp932(std::string_view text);

} // namespace fotrel
