// Reading a map file whole, and telling whether it is the file read before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mipmap {

/// What identifies one version of a file: device, inode, size and modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

/// An open regular file (closed by the destructor).
class MapFile {
public:
    /// Opens name for reading; on failure ok() is false and reason() tells why.
    explicit MapFile(const char *name);
    ~MapFile();
    MapFile(const MapFile &) = delete;
    MapFile &operator=(const MapFile &) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string &reason() const { return reason_; }
    const FileIdentity &identity() const { return identity_; }

    /// Reads the whole file into bytes; false (with reason()) on a read error.
    bool read_all(std::vector<std::uint8_t> &bytes);

private:
    int fd_ = -1;
    FileIdentity identity_;
    std::string reason_;
};

/// Largest map file read (1 GiB).
inline constexpr std::int64_t max_map_file_size = std::int64_t{1} << 30;

} // namespace mipmap
