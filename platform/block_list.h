// Zero-filled memory blocks linked into one list, released one by one or all at once.
#pragma once

#include <cstddef>
#include <mutex>

namespace platform {

class BlockList {
public:
    BlockList() = default;
    BlockList(const BlockList &) = delete;
    BlockList &operator=(const BlockList &) = delete;
    ~BlockList() { release_all(); }

    /// A zero-filled block of `size` bytes aligned for any type, or null when memory is short
    /// or the limit would be passed.
    void *allocate(std::size_t size);
    /// Unlinks and releases one block returned by allocate; null is ignored.
    void release(void *block);
    /// Releases every block of the list.
    void release_all();

    /// Bytes held by live blocks (without their headers).
    std::size_t bytes_in_use() const;
    /// Refuses allocations that would bring bytes_in_use above `bytes` (0: no limit). Lets
    /// tests reach the out-of-memory paths.
    void set_limit(std::size_t bytes);

private:
    struct alignas(std::max_align_t) Header {
        Header *next;
        Header **prev_next; // the previous block's next field (or the list head)
        std::size_t size;
    };

    mutable std::mutex lock_;
    Header *head_ = nullptr;
    std::size_t in_use_ = 0;
    std::size_t limit_ = 0;
};

} // namespace platform
