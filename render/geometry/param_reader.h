// The parameter-list protocol shared by every primitive and shader: pairs are read until a null
// name; a pair with a null value is reported with the kind's own message and ends the reading;
// names nobody knows are skipped.
#pragma once

#include "fotrel/frame.h"
#include "fotrel/params.h"
#include "fotrel/types.h"

#include <cstring>

namespace fotrel {

/// Calls `on_pair(name, value)` for every pair; false when a null value stopped the reading.
template <class OnPair>
bool read_params(ParamList &params, const char *message, OnPair &&on_pair)
{
    const char *name;
    const void *value;
    while (params.next(name, value)) {
        if (!value) {
            RiErrorPrint(0, 0, message);
            return false;
        }
        on_pair(name, value);
    }
    return true;
}

inline bool param_is(const char *name, const char *wanted) { return std::strcmp(name, wanted) == 0; }

inline float read_float(const void *value)
{
    float f;
    std::memcpy(&f, value, sizeof f);
    return f;
}

inline point read_point(const void *value)
{
    float xyz[3];
    std::memcpy(xyz, value, sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

inline color read_color(const void *value)
{
    const point p = read_point(value);
    return {p.x, p.y, p.z};
}

inline short read_short(const void *value)
{
    short s;
    std::memcpy(&s, value, sizeof s);
    return s;
}

/// A string parameter points at the string pointer.
inline const char *read_string(const void *value)
{
    const char *s;
    std::memcpy(&s, value, sizeof s);
    return s;
}

} // namespace fotrel
