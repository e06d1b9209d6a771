/*
 * Collects name and value pointers from a variadic list until a null name, then appends a closing
 * null pair.
 */
#include "fotrel/params.h"

std::vector<RiParam> ri_pack_params(std::va_list args)
{
    std::vector<RiParam> pairs;
    for (;;) {
        const char *name = va_arg(args, const char *);
        if (!name)
            break;
        const void *value = va_arg(args, const void *);
        pairs.push_back({name, value});
    }
    pairs.push_back({nullptr, nullptr});
    return pairs;
}
