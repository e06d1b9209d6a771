// The renderer's block allocator: zero-filled blocks that all live until the next RiBegin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace fotrel {

/// A zero-filled block of `size` bytes; null after reporting "GlobalAlloc error size = N".
void *ri_alloc(std::uint32_t size);
/// As ri_alloc, but a size of 0 yields null without a message (parameter blocks).
void *ri_alloc_guarded(std::uint32_t size);
/// Releases one block.
void ri_free(void *block);
/// Releases every block, then resets the status word.
void ri_free_all();

/// A value-initialised record in a block. Records are never destroyed one by one, so they
/// must not own anything.
template <class T>
T *ri_new()
{
    static_assert(std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= alignof(std::max_align_t));
    void *block = ri_alloc(static_cast<std::uint32_t>(sizeof(T)));
    return block ? new (block) T{} : nullptr;
}

/// A copy of a NUL-terminated string in a block (null for null).
const char *ri_strdup(const char *text);

} // namespace fotrel
