// The channel of a map that the height and weight shaders read: its code from a "type" name and
// its value in a colour.
#pragma once

#include "fotrel/types.h"

namespace fotrel {

/// The channel code of a "type" name: "r" 1, "g" 2, "b" 3, any other name (and null) 4, the
/// largest of the three components.
inline short channel_code(const char *type)
{
    if (type && type[0] && !type[1]) {
        switch (type[0]) {
        case 'r': return 1;
        case 'g': return 2;
        case 'b': return 3;
        default: break;
        }
    }
    return 4;
}

/// The component of `c` that channel `code` names; any code other than 1 to 3 takes the largest.
inline float channel_value(const color &c, short code)
{
    switch (code) {
    case 1: return c.r;
    case 2: return c.g;
    case 3: return c.b;
    default: {
        const float gb = c.g > c.b ? c.g : c.b;
        return gb >= c.r ? gb : c.r;
    }
    }
}

} // namespace fotrel
