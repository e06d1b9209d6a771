/*
 * Turns a shader's map settings into wrap codes and an open map; a failure is reported here and
 * leaves the map null, which the shaders test before a lookup.
 */
#include "render/shading/texture/map_binding.h"

#include "fotrel/frame.h"
#include "mipmap/mipmap.h"

#include <cstring>

namespace fotrel {

short wrap_code(const char *name)
{
    if (!name)
        return 0;
    if (std::strcmp(name, "clamp") == 0)
        return 1;
    if (std::strcmp(name, "black") == 0)
        return 2;
    return 0;
}

Map *open_shader_map(const char *name, float depth)
{
    MapManager *manager = GetMapManager();
    Map *map = manager ? manager->OpenMap(name, depth) : nullptr;
    if (!map) {
        // Zeroed, so the report is an empty string if GetMapError writes nothing.
        char message[MapErrorSize] = {};
        GetMapError(message);
        RiErrorPrint(0, 0, message);
    }
    return map;
}

bool bind_shader_map(bool complete, const char *name, const char *message, const MapSettings &settings, Map *&map,
                     short &swrap, short &twrap)
{
    // Cleared first, so both early returns leave the caller a null map.
    map = nullptr;
    if (!complete)
        return false;
    if (!name) {
        RiErrorPrint(0, 0, message);
        return false;
    }
    swrap = wrap_code(settings.swrap);
    twrap = wrap_code(settings.twrap);
    map = open_shader_map(name, settings.depth);
    return true;
}

} // namespace fotrel
