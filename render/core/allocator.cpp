/*
 * Serves the renderer's allocations from the block store in the render context, so a block can be
 * given back singly or together with all the others. A failed allocation is reported and yields
 * null, which callers have to check.
 */
#include "render/core/allocator.h"

#include "fotrel/frame.h"
#include "render/core/render_context.h"

#include <cstdio>
#include <cstring>

namespace fotrel {

void *ri_alloc(std::uint32_t size)
{
    void *block = render_context().blocks.allocate(size);
    if (!block) {
        char message[64];
        std::snprintf(message, sizeof message, "\nGlobalAlloc error size = %u", size);
        RiErrorPrint(0, 0, message);
    }
    return block;
}

void *ri_alloc_guarded(std::uint32_t size) { return size == 0 ? nullptr : ri_alloc(size); }

void ri_free(void *block) { render_context().blocks.release(block); }

void ri_free_all()
{
    RenderContext &context = render_context();
    forget_acceleration(); // the hierarchies refer to the records
    context.model_hierarchies.clear();
    context.blocks.release_all();
    context.status = 0;
}

const char *ri_strdup(const char *text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    auto *copy = static_cast<char *>(ri_alloc(static_cast<std::uint32_t>(length + 1)));
    // The terminator is not copied: the block is zero-filled and one byte longer than the text, so
    // "abc" takes 4 bytes and already ends in 0.
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

} // namespace fotrel
