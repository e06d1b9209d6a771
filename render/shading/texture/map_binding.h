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

} // namespace fotrel
