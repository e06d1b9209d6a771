// The interpreter's memory pool: every block is a separate zero-filled heap block linked into one
// doubly linked list, so that the whole pool can be released at once.
#include "lexer.h"

#include "fotrel/frame.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace script {

struct alignas(std::max_align_t) PoolBlock {
    PoolBlock *prev;
    PoolBlock *next;
    std::size_t size;
};

void *try_alloc(ScriptState &s, std::size_t size)
{
    if (size > static_cast<std::size_t>(-1) - sizeof(PoolBlock))
        return nullptr;
    auto *block = static_cast<PoolBlock *>(std::calloc(1, sizeof(PoolBlock) + size));
    if (!block)
        return nullptr;
    block->size = size;
    block->prev = nullptr;
    block->next = s.alloc_list;
    if (s.alloc_list)
        s.alloc_list->prev = block;
    s.alloc_list = block;
    return block + 1;
}

void *MAlloc(ScriptState &s, std::size_t size)
{
    if (void *block = try_alloc(s, size))
        return block;
    char message[64];
    std::snprintf(message, sizeof message, "\nGlobalAlloc error size = %d", static_cast<int>(size));
    RiErrorPrint(0, 0, message);
    WINEXIT(s);
}

void MFree(ScriptState &s, void *data)
{
    if (!data)
        return;
    PoolBlock *block = static_cast<PoolBlock *>(data) - 1;
    if (block->prev)
        block->prev->next = block->next;
    else
        s.alloc_list = block->next;
    if (block->next)
        block->next->prev = block->prev;
    std::free(block);
}

void MInit(ScriptState &s)
{
    while (s.alloc_list) {
        PoolBlock *next = s.alloc_list->next;
        std::free(s.alloc_list);
        s.alloc_list = next;
    }
    // Everything that pointed into the pool is gone with it.
    s.tree_block = nullptr;
    s.tree_count = 0;
    s.tree_free = nullptr;
    for (VarRecord &var : s.val)
        var = VarRecord{};
    s.val_count = 0;
    s.entry_count = 0;
    for (int &head : s.buckets)
        head = -1;
}

char *pool_string(ScriptState &s, std::string_view text)
{
    char *copy = static_cast<char *>(MAlloc(s, text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

} // namespace script
