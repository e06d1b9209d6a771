// Map files are read whole with POSIX calls, so that their identity comes from the same open
// file as their bytes, and only regular files are read (a FIFO or a device could block or never
// end; opening without blocking keeps even the open of a FIFO from waiting for a writer).
#include "mipmap/map_file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mipmap {

namespace {

std::string error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

} // namespace

MapFile::MapFile(const char *name)
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason_ = "cannot open (" + error_text(errno) + ")";
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason_ = "cannot open (" + error_text(errno) + ")";
        ::close(fd);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        reason_ = "not a regular file";
        ::close(fd);
        return;
    }
    if (st.st_size > max_map_file_size) {
        reason_ = "file too large";
        ::close(fd);
        return;
    }
    fd_ = fd;
    identity_ = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                 std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

MapFile::~MapFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool MapFile::read_all(std::vector<std::uint8_t> &bytes)
{
    // read up to one byte beyond the size seen at opening, to notice a file that grew
    bytes.resize(std::size_t(identity_.size) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd_, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason_ = "read error (" + error_text(errno) + ")";
            return false;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got != std::size_t(identity_.size)) {
        reason_ = "file changed while it was read";
        return false;
    }
    bytes.resize(got);
    return true;
}

} // namespace mipmap
