// The reader of VNI files: shared tables of positions, normals, texture coordinates and colours,
// a table of attribute names, and shells of triangles indexing them.
#pragma once

#include "fotrel/types.h"
#include "render/models/model_source.h"

#include <cstdio>

namespace fotrel {

/// The most entries one table (all its sections together) may hold, and the most triangles of
/// a shell's `number` and of the whole file. A `number` beyond them is refused before anything
/// is allocated: a normal table is filled out to its `number`, so its size is what a short file
/// can make the reader allocate.
inline constexpr long VniTableEntriesMax = 1L << 24;
inline constexpr long VniTrianglesMax = 1L << 26;
/// Words longer than this many bytes are refused where they name an attribute.
inline constexpr int VniWordMax = 255;

/// Where the reader found an error: the number in the line error's prefix.
enum class VniError : int {
    NotStartingBrace = 1,       // the file does not start with '{'
    UnexpectedEnd,              // the input ends before the closing '}'
    SectionExpected,            // a number or a brace where a section's word belongs
    MissingBrace,               // a section or block not opened by '{'
    MissingNumberKeyword,       // a table that does not start with `number`
    NumberExpected,             // a word or a brace where a number belongs
    UnreadableNumber,           // a number token that does not read, or lies beyond the float range
    TableCountOutOfRange,       // a table's `number` below 0 or beyond VniTableEntriesMax
    TooManyEntries,             // more entries in a table than its `number`
    ShortEntry,                 // a table entry of fewer than three numbers
    NameExpected,               // an attribute table entry that is not a word
    NameTooLong,                // an attribute name longer than VniWordMax
    ShellBeforeTables,          // a shell before the vertex and normal tables
    ShellNameMissing,           // `shell` not followed by its name
    ShellAttributeMisplaced,    // `attribute` in a shell not followed by a word
    ShellNumberMisplaced,       // `number` in a shell not followed by a number
    ShellNumberBelowOne,        // a shell's `number` below 1
    ShellNumberTooLarge,        // a shell's `number` beyond VniTrianglesMax
    ShellStrayNumber,           // a number where a shell expects a word or a triangle
    TooManyTriangles,           // more triangles than the shell's `number`
    FileTooManyTriangles,       // more triangles in the file than VniTrianglesMax
    TriangleStrayBlock,         // a '{' inside a triangle that no `vf` opens
    TriangleAttributeMisplaced, // `attribute` in a triangle not followed by a word
    UnknownAttribute,           // a triangle's attribute not in the attribute table
    IndexOutOfRange,            // an index at or beyond its table's count, or a negative position
    NormalCounterPastEnd,       // a negative normal index with every normal of the table used
    NormalsExhausted,           // a triangle without `normal` and fewer than three unused normals
    TriangleWithoutVertex,      // a triangle that gives no `vertex` clause
};

/// Reads a VNI file into `out`: positions carried by `transform`, normals by its inverse
/// transpose, every triangle a polygon of three corners in file order (root and normals step
/// alike), each attribute table entry a part. False after reporting the line error, and false
/// without a message when a triangle comes before its shell's `number`.
bool read_vni(std::FILE *file, const char *file_name, const Matrix &transform, ModelSource &out);

} // namespace fotrel
