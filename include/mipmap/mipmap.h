// The map library: loads image maps (PNG, JPEG, BMP and raw map files) once, keeps a mip pyramid
// of each, and samples it for the shaders that read colour, heights or directions from a map.
//
// Two exported entries give everything else: `GetMapManager` returns the process's map manager,
// whose operation `OpenMap` returns map objects; `GetMapError` tells why the last `OpenMap` of
// the calling thread failed. The renderer calls the manager and the maps through their virtual
// operations in the numbered order given below, so the order of the declarations is part of
// the interface: never insert, remove or reorder a virtual function.
//
// Map coordinates: s runs across the map from its left edge (0) to its right edge (1), t from
// its top row (0) to its bottom row (1); texel i of a level n texels wide has its centre at
// s = (i + 0.5) / n. A lookup filters bilinearly between the four nearest texels.
//
// Depth (given to `OpenMap`, fixed for the map object): which level of the pyramid a lookup
// reads. Level 0 is the map at full resolution, every further level halves the width and the
// height (a box filter of the level before it) down to a single texel. Depth 0 reads level 0,
// depth k reads level k, a fractional depth blends the two levels around it linearly
// (depth 1.25 is 75 % level 1 and 25 % level 2). Negative depths read level 0; depths beyond
// the last level read the last level.
//
// Threads: the operations of a map may be called from many threads at once. `OpenMap` may be
// called from any thread; it locks the manager while it loads.
#pragma once

#include <fotrel/types.h>

#if defined(MIPMAP_BUILDING)
#define MIPMAP_API __attribute__((visibility("default")))
#else
#define MIPMAP_API
#endif

/// Wrap codes of `MapSetMode`: what a lookup reads at a coordinate outside 0..1.
/// Any other code acts as `MapPeriodic`.
enum MapWrap : short {
    MapPeriodic = 0, ///< the map repeats: only the fractional part of the coordinate counts
    MapClamp = 1,    ///< the coordinate is clamped to 0..1, so the edge texels extend outwards
    MapBlack = 2,    ///< black outside 0..1 (a zero vector for `MapBump`)
};

/// Channel codes of `MapSetMode`: which part of a texel a lookup uses.
/// Any other code acts as `MapLargest`.
enum MapChannel : short {
    MapColor = 0,   ///< the texel's colour; `MapBump` uses the mean of red, green and blue
    MapRed = 1,     ///< the red component
    MapGreen = 2,   ///< the green component
    MapBlue = 3,    ///< the blue component
    MapLargest = 4, ///< the largest of the three components
};

/// An open map. Map objects belong to the manager and live until the process ends; callers
/// never delete them.
class MIPMAP_API Map {
public:
    /// Operation 1: the width of the map in texels (level 0).
    virtual int MapWidth() const = 0;
    /// Operation 2: the height of the map in texels (level 0).
    virtual int MapHeight() const = 0;

    /// Operation 3: the map at (s, t) under the current mode.
    /// Channel `MapColor`: the filtered colour, laid over *base by the map's own opacity
    /// (result = map + (1 - alpha) * base; maps without an alpha channel are opaque, so *base
    /// does not change the result; a null base counts as black). Other channels: that value
    /// as a grey (v, v, v). Black wrap outside 0..1, or a coordinate that is not a finite
    /// number, gives (0, 0, 0).
    virtual color MapLookup(float s, float t, const color *base) const = 0;

    /// Operation 4: the change of the unit normal that the map's heights make at (s, t),
    /// for the caller to scale and add: N' = normalize(N + k * MapBump(...)).
    /// Heights come from the channel of the current mode and run from 0 (black) to 1 (white);
    /// their gradient along s and t is taken over one texel of the level chosen by depth.
    /// dPdu and dPdv are taken as the derivatives of the surface point along s and t; the
    /// result is minus the surface gradient of the height, -(dh/ds * Ps + dh/dt * Pt), where
    /// Ps and Pt are the tangent vectors dual to dPdu and dPdv in the plane normal to N (for
    /// perpendicular tangents Ps = dPdu / |dPdu|^2). So k is the height of a white texel over a
    /// black one in the units of P. A flat map, tangents that span no plane, black wrap outside
    /// 0..1 or a coordinate that is not finite give (0, 0, 0). A null N is taken as
    /// dPdu x dPdv; a null dPdu or dPdv gives (0, 0, 0).
    virtual point MapBump(float s, float t, const point *N, const point *dPdu, const point *dPdv) const = 0;

    /// Operation 5: the map coordinates of the direction *D as a latitude-longitude map,
    /// written to *u and *v. With d = normalize(*D): v = acos(-d.z) / pi (0 looking along -z,
    /// 0.5 on the equator, 1 along +z); u = atan2(d.y, d.x) / (2 pi) taken into 0..1 (0 along
    /// +x, 0.25 along +y). Along the poles u = 0.5. A null, zero or non-finite direction gives
    /// (0.5, 0.5). A null u or v is not written.
    virtual void MapDirection(const point *D, float *u, float *v) const = 0;

    /// Operation 6: the number of levels of the map's pyramid (1 for a single texel).
    virtual int MapLevels() const = 0;

    /// Operation 7: sets the channel and the wrap codes that the later lookups of this map use
    /// (initially `MapColor`, `MapPeriodic`, `MapPeriodic`). The mode belongs to the map
    /// object: threads that share one object must set the same mode, as each shader does for
    /// its own map.
    virtual void MapSetMode(short channel, short swrap, short twrap) = 0;

protected:
    Map() = default;
    Map(const Map &) = delete;
    Map &operator=(const Map &) = delete;
    ~Map() = default;
};

/// The map manager: opens maps and keeps what it has loaded until the process ends.
class MIPMAP_API MapManager {
public:
    /// Operation 1: opens the map in the file `name` read at `depth` (see the top of this
    /// header). The format is taken from the file's first bytes: PNG, JPEG or BMP ("BM");
    /// anything else is read as a raw map (16-bit width and height, then 3 bytes red, green,
    /// blue or 1 byte grey per texel, row by row from the top), except that a name ending in
    /// ".bmp" (any case) must hold a BMP. Every call returns a new map object with its own
    /// mode; maps of the same file share one pyramid while the file stays unchanged. Returns
    /// null when the map cannot be opened; `GetMapError` then tells why.
    virtual Map *OpenMap(const char *name, float depth) = 0;

protected:
    MapManager() = default;
    MapManager(const MapManager &) = delete;
    MapManager &operator=(const MapManager &) = delete;
    ~MapManager() = default;
};

/// The process's map manager (always the same object).
MIPMAP_API MapManager *GetMapManager();

/// Size of the buffer `GetMapError` fills, including the terminating NUL.
inline constexpr int MapErrorSize = 80;

/// Copies the message of the last failed `OpenMap` of the calling thread into buffer, which
/// holds `MapErrorSize` characters: at most 79 bytes and a NUL, always terminated, naming the
/// file and the reason. An empty string when no open has failed on this thread. Returns buffer.
MIPMAP_API char *GetMapError(char *buffer);
