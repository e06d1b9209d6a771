// The descriptor of each primitive kind, in the order of the primitive table.
#pragma once

#include "fotrel/primitive.h"

namespace fotrel {

const t_rayprimitivetbl *sphere_kind();
const t_rayprimitivetbl *bound_kind();

} // namespace fotrel
