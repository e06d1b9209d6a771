// UTF-8 to CP932 through iconv.
#include "render/display/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace fotrel {

std::string utf8_to_cp932(std::string_view text)
{
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(text);

    std::string result;
    char buffer[256];
    char *in = const_cast<char *>(text.data());
    std::size_t in_left = text.size();
    while (in_left > 0) {
        char *out = buffer;
        std::size_t out_left = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Not UTF-8, or nothing in CP932 for it: keep the byte as it is.
            result.push_back(*in++);
            --in_left;
        }
    }
    iconv_close(converter);
    return result;
}

} // namespace fotrel
