// The primitive kinds, searched in this order by name (exact, case-sensitive).
#include "render/geometry/primitive_kinds.h"

#include <cstring>

const PrimitiveKind PrimitiveTable[] = {
    {"sphere", fotrel::sphere_kind},
    {"bound", fotrel::bound_kind},
    {nullptr, nullptr},
};

const t_rayprimitivetbl *find_primitive_kind(const char *name)
{
    if (!name)
        return nullptr;
    for (const PrimitiveKind *kind = PrimitiveTable; kind->name; ++kind)
        if (std::strcmp(kind->name, name) == 0)
            return kind->descriptor();
    return nullptr;
}
