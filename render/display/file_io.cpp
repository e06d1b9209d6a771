// Low-level writing shared by the image file and its progress log.
#include "render/display/file_io.h"

#include <cerrno>
#include <unistd.h>

namespace fotrel {

bool write_fully(int fd, const void *bytes, std::size_t size)
{
    const char *next = static_cast<const char *>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace fotrel
