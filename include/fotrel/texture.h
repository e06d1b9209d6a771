// Texture coordinates and the texture-map lookups that shader code calls.
//
// The corners and wrap modes of the current attributes turn a hit's surface parameters (u, v)
// into texture coordinates (s, t). The lookups read raw map files and Windows bitmaps (a name
// ending in ".bmp", any case) straight from the file on every call; nothing is cached.
//
// Raw map file, little-endian: 16-bit width W and height H, then the pixels row by row from
// row 0 (t = 0), each row from column 0; a pixel is 3 bytes red, green, blue in a colour map
// (texture, environment) and 1 byte in a height map (bump). Bitmaps: uncompressed, 1, 4, 8 or
// 24 bits per pixel; the top row of the image is t = 0.
//
// Every lookup takes optional (name, value pointer) pairs ended by RI_NULL after its fixed
// arguments (the `V` forms: an array ended by a null name):
//   "function"  points at a TextureFunction (texture, environment) or a BumpFunction (bump),
//               which then replaces the file lookup for this call:
//                   TextureFunction mine = my_lookup;
//                   texture("wall.raw", "function", &mine, RI_NULL);
//   "variance", "sample", "swidth", "twidth"  a float each, accepted and not used.
// Unknown names are skipped; a name with a null value is reported and ends the list (the
// lookup still runs).
#pragma once

#include "fotrel/export.h"
#include "fotrel/params.h"
#include "fotrel/types.h"

/// Replaces a colour lookup: writes the colour of map `name` at (s, t) to *result.
using TextureFunction = void (*)(color *result, const char *name, float s, float t);
/// Replaces a bump lookup: writes the displacement of map `name` at (s, t) to *result.
using BumpFunction = void (*)(point *result, const char *name, const point *N, const point *dPds, const point *dPdt,
                              float s, float t);

/// Sets the texture coordinates of the four corners of the (u, v) square in the current
/// attributes: corner 1 at (0, 0), 2 at (1, 0), 3 at (0, 1), 4 at (1, 1).
FOTREL_API void RiTextureCoordinates(float s1, float t1, float s2, float t2, float s3, float t3, float s4, float t4);
/// Sets the wrap modes of s and t in the current attributes: "clamp", "black", or anything
/// else for periodic.
FOTREL_API void RiMakeTexture(const char *swrap, const char *twrap);

/// The colour of the map at the current s, t. Outside 0..1 in s or t, or when the file cannot
/// be read, black.
FOTREL_API color texture(const char *name, ...);
FOTREL_API color textureV(const char *name, const RiParam *params);
/// The colour of the map at (s, t).
FOTREL_API color texture(const char *name, float s, float t, ...);
FOTREL_API color textureV(const char *name, float s, float t, const RiParam *params);

/// The colour of a latitude-longitude map in the direction D (camera space): the pole along z
/// (t = 0 looking along -z), s measured from the x axis.
FOTREL_API color environment(const char *name, const point &D, ...);
FOTREL_API color environmentV(const char *name, const point &D, const RiParam *params);

/// The displacement of a surface by the height map at the current s, t: -A dPds - B dPdt with
/// A and B the height differences to the next pixel along s and t (128 = one unit). N is not
/// used. Outside 0..1, or when the file cannot be read, (0, 0, 0).
FOTREL_API point bump(const char *name, const point &N, const point &dPds, const point &dPdt, ...);
FOTREL_API point bumpV(const char *name, const point &N, const point &dPds, const point &dPdt, const RiParam *params);
/// The same at (s, t).
FOTREL_API point bump(const char *name, const point &N, const point &dPds, const point &dPdt, float s, float t, ...);
FOTREL_API point bumpV(const char *name, const point &N, const point &dPds, const point &dPdt, float s, float t,
                       const RiParam *params);
