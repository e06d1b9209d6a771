#include "render/shading/texture/map_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotrel {

MapFile::MapFile(const char *name)
{
    if (!name)
        return;
    // Non-blocking, so that a name that turns out to be a pipe cannot stall the lookup.
    const int descriptor = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return;
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return;
    }
    descriptor_ = descriptor;
    size_ = static_cast<std::uint64_t>(status.st_size);
}

MapFile::~MapFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool MapFile::read(std::uint64_t offset, void *buffer, std::size_t count) const
{
    if (descriptor_ < 0 || offset > size_ || count > size_ - offset)
        return false;
    auto *bytes = static_cast<unsigned char *>(buffer);
    while (count > 0) {
        const ssize_t got = ::pread(descriptor_, bytes, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // the file shrank or cannot be read
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace fotrel
