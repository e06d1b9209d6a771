// Binding a shader to a map of the map library: the wrap names and the one way every shader
// opens its map.
#pragma once

class Map;

namespace fotrel {

/// The wrap code of a wrap name: "clamp" 1, "black" 2, anything else (and null) 0, periodic.
short wrap_code(const char *name);

/// Opens the map `name` read at `depth` through the map library's manager; on failure reports
/// the library's own message and returns null. A shader with a null map does nothing with it.
Map *open_shader_map(const char *name, float depth);

/// What a map shader's list says of its map besides the file's name.
struct MapSettings {
    const char *swrap, *twrap;
    float depth;
};

/// The end of a map shader's binding. A list cut short (not `complete`, already reported) binds
/// no map; a complete one without the file's `name` reports `message`; otherwise the wrap codes
/// are set and the map is opened into `map` (null when it cannot be). True when a map was named.
bool bind_shader_map(bool complete, const char *name, const char *message, const MapSettings &settings, Map *&map,
                     short &swrap, short &twrap);

} // namespace fotrel
