// The primitive kinds, searched in this order by name (exact, case-sensitive).
#include "render/geometry/primitive_kinds.h"

#include <cstring>

// Pairs each kind's name with the function that returns its descriptor; find_primitive_kind walks
// the rows until the null name, so that row must stay last.
const PrimitiveKind PrimitiveTable[] = {
    {"sphere", fotrel::sphere_kind},
    {"plane", fotrel::plane_kind},
    {"triangle", fotrel::triangle_kind},
    {"bound", fotrel::bound_kind},
    {"meta", fotrel::meta_kind},
    {"mel", fotrel::mel_kind},
    {"ellipsoid", fotrel::ellipsoid_kind},
    {"cone", fotrel::cone_kind},
    {"hyper1", fotrel::hyper1_kind},
    {"hyper2", fotrel::hyper2_kind},
    {"paraboloid", fotrel::paraboloid_kind},
    {"cylinder", fotrel::cylinder_kind},
    {"disk", fotrel::disk_kind},
    {"cut", fotrel::cut_kind},
    {"cutdisk", fotrel::cutdisk_kind},
    {"tori", fotrel::tori_kind},
    {"mode", fotrel::mode_kind},
    {"dxf", fotrel::dxf_kind},
    {"vni", fotrel::vni_kind},
    {nullptr, nullptr},
};

// Leaves the box unwritten, so a caller must check the result before reading it.
bool fotrel::unbounded(const void *, BoundingBox &) { return false; }

// Returns null for an unknown name, which RiPrimitiveV reports before it allocates anything.
const t_rayprimitivetbl *find_primitive_kind(const char *name)
{
    // strcmp must not be given a null pointer.
    if (!name)
        return nullptr;
    // Whole names are compared, so "cutdisk" passes over the "cut" row and matches its own.
    for (const PrimitiveKind *kind = PrimitiveTable; kind->name; ++kind)
        if (std::strcmp(kind->name, name) == 0)
            return kind->descriptor();
    return nullptr;
}
