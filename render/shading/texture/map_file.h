// A map file opened for one lookup: reads are bounded by the file's size, so no header field
// can make a reader go outside the file. Uses plain descriptors, so a lookup allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fotrel {

class MapFile {
public:
    /// Opens the regular file `name` for reading; a null name, a missing file or one that is
    /// not a regular file leave it closed.
    explicit MapFile(const char *name);
    ~MapFile();
    MapFile(const MapFile &) = delete;
    MapFile &operator=(const MapFile &) = delete;

    bool is_open() const { return descriptor_ >= 0; }
    std::uint64_t size() const { return size_; }

    /// Reads `count` bytes at `offset`; false unless all of them lie inside the file and were
    /// read.
    bool read(std::uint64_t offset, void *buffer, std::size_t count) const;

private:
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace fotrel
