// Named handles: the script refers to objects, groups and attribute records by name.
#include "render/core/allocator.h"
#include "render/core/render_context.h"
#include "render/scene/scene.h"

#include <cstring>

namespace {

// Walks the list from its head, where RiRegistName links new entries; a null name matches nothing.
NamedObject *find(const char *name)
{
    if (!name)
        return nullptr;
    for (NamedObject *entry = fotrel::render_context().scene.names; entry; entry = entry->next)
        if (std::strcmp(entry->name, name) == 0)
            return entry;
    return nullptr;
}

} // namespace

const char *RiRegistName(const char *name, void *value)
{
    if (!name)
        return nullptr;
    // A known name keeps its entry and its stored copy; only the value is replaced.
    if (NamedObject *entry = find(name)) {
        entry->value = value;
        return entry->name;
    }
    NamedObject *entry = fotrel::ri_new<NamedObject>();
    // Both allocations are made before anything is linked, so a failure returns null and leaves
    // the list as it was.
    const char *copy = entry ? fotrel::ri_strdup(name) : nullptr;
    if (!copy)
        return nullptr;
    fotrel::SceneState &scene = fotrel::render_context().scene;
    entry->name = copy;
    entry->value = value;
    entry->next = scene.names;
    scene.names = entry;
    return entry->name;
}

// Null means either an unknown name or a name registered with a null value.
void *RiGetName(const char *name)
{
    NamedObject *entry = find(name);
    return entry ? entry->value : nullptr;
}
