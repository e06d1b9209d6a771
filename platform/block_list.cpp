/*
 * Each block comes from one calloc call that also holds a header in front of it, and the caller
 * gets the address just past that header. The headers form a doubly linked list, so release steps
 * back to the header and unlinks it without a search. One lock guards the list, the byte count and
 * the limit.
 */
#include "platform/block_list.h"

#include <cstdlib>
#include <new>

namespace platform {

void *BlockList::allocate(std::size_t size)
{
    std::lock_guard guard(lock_);
    // Subtracting from the limit avoids overflow in the sum: limit 100 with 60 in use refuses 50,
    // since 60 > 50.
    if (limit_ != 0 && (size > limit_ || in_use_ > limit_ - size))
        return nullptr;
    if (size > SIZE_MAX - sizeof(Header))
        return nullptr;
    void *raw = std::calloc(1, sizeof(Header) + size);
    if (!raw)
        return nullptr;
    auto *header = new (raw) Header{head_, &head_, size};
    if (head_)
        head_->prev_next = &header->next;
    head_ = header;
    in_use_ += size;
    return header + 1;
}

void BlockList::release(void *block)
{
    if (!block)
        return;
    std::lock_guard guard(lock_);
    Header *header = static_cast<Header *>(block) - 1;
    *header->prev_next = header->next;
    if (header->next)
        header->next->prev_next = header->prev_next;
    in_use_ -= header->size;
    std::free(header);
}

void BlockList::release_all()
{
    std::lock_guard guard(lock_);
    while (head_) {
        Header *next = head_->next;
        std::free(head_);
        head_ = next;
    }
    in_use_ = 0;
}

std::size_t BlockList::bytes_in_use() const
{
    std::lock_guard guard(lock_);
    return in_use_;
}

void BlockList::set_limit(std::size_t bytes)
{
    std::lock_guard guard(lock_);
    limit_ = bytes;
}

} // namespace platform
