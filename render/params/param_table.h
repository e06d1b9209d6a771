// One way to read a parameter list. Each primitive kind, shader and display keeps its
// parameters in one constexpr table: a row per parameter with its name, the field of the kind's
// settings it fills (the type of the field says how the value is read) and its default.
//
//     constexpr ParamRow<SphereSettings> SphereParams[] = {
//         param<&SphereSettings::centre>("Sc", {0, 0, 0}),
//         param<&SphereSettings::radius>("Sr", 1),
//     };
//     SphereSettings s;
//     if (!read_settings(params, "球のパラメータに誤りがある", SphereParams, s))
//         return;
//
// The protocol is the same for every kind: pairs are read until a null name; names the table
// does not know are skipped; a pair with a null value, or with a value of the other sort than
// its row reads (a number for a text, a text for a number, as far as the caller said which it
// passed), reports the kind's message and ends the reading, leaving the values read so far and
// the defaults of the rest. A kind whose rules differ says how with ParamRules: a stricter one
// refuses names it does not know; one that reads a list another reader also reads passes over
// what that reader reports.
#pragma once

#include "fotrel/frame.h"
#include "fotrel/params.h"
#include "fotrel/types.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace fotrel {

// value readers: a parameter value points at its floats, its 16-bit integers, its int, or the
// text pointer; a script's integer switch is a float (ScriptShort)

/// Two 16-bit integers passed as one value, as a display's origin or step.
struct ShortPair {
    short x, y;
};

/// A 16-bit integer that a script gives as a number. A script passes every number as a float
/// (the pair's kind is `Numbers`), a C caller passes a short (kind `Unknown`): a row of this type
/// reads whichever the pair holds. A float is truncated toward zero and clamped to the range of
/// a short, and not-a-number reads as 0. Use it for integer switches a script sets, such as a
/// primitive's flag.
struct ScriptShort {
    short value;
};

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

/// The value of a ScriptShort row: a float when the caller says it passed numbers, else a short.
inline ScriptShort read_script_short(const void *value, RiValueKind kind)
{
    if (kind != RiValueKind::Numbers)
        return {read_short(value)};
    const float f = read_float(value);
    if (std::isnan(f))
        return {0};
    if (f <= -32768.0f)
        return {-32768};
    if (f >= 32767.0f)
        return {32767};
    return {static_cast<short>(f)}; // in range: the conversion truncates toward zero
}

inline ShortPair read_short_pair(const void *value)
{
    short xy[2];
    std::memcpy(xy, value, sizeof xy);
    return {xy[0], xy[1]};
}

inline int read_int(const void *value)
{
    int i;
    std::memcpy(&i, value, sizeof i);
    return i;
}

inline const char *read_string(const void *value)
{
    const char *s;
    std::memcpy(&s, value, sizeof s);
    return s;
}

/// What a row reads. `Floats` is a fixed number of floats, as many as its field holds;
/// `ScriptShort` a short or, from a script, a float (see ScriptShort).
enum class ParamType : unsigned char { Float, Triple, Short, Text, Floats, ShortPair, Int, ScriptShort };

/// The most floats a row's default holds.
inline constexpr std::size_t MaxDefaultFloats = 6;

/// A row's default, stored the way a value of its type is passed.
struct ParamDefault {
    float floats[MaxDefaultFloats] = {0, 0, 0, 0, 0, 0};
    short integer = 0;
    short pair[2] = {0, 0};
    int whole = 0;
    const char *text = nullptr;
};

/// One parameter of a kind whose settings are `Settings`.
template <class Settings>
struct ParamRow {
    const char *name;
    ParamType type;
    void (*store)(Settings &settings, const void *value); ///< reads a value into its field
    ParamDefault fallback;
    /// For a row whose reading depends on the sort the caller declared for the value (a
    /// ScriptShort): reads the value into its field, and is used in place of `store` for the
    /// values of the list (`store` then reads the value as a C caller passes it, as for the
    /// default). Null for the other rows. A row that replaces `store` replaces this one too.
    void (*store_sorted)(Settings &settings, const void *value, RiValueKind kind) = nullptr;
};

namespace params_detail {

template <class Member>
struct MemberOf;
template <class Owner, class Field>
struct MemberOf<Field Owner::*> {
    using owner = Owner;
    using field = Field;
};

template <auto Member>
using Owner = typename MemberOf<decltype(Member)>::owner;
template <auto Member>
using Field = typename MemberOf<decltype(Member)>::field;

template <class T>
constexpr ParamType type_of()
{
    if constexpr (std::is_same_v<T, float>)
        return ParamType::Float;
    else if constexpr (std::is_same_v<T, point> || std::is_same_v<T, color>)
        return ParamType::Triple;
    else if constexpr (std::is_same_v<T, short>)
        return ParamType::Short;
    else if constexpr (std::is_same_v<T, ScriptShort>)
        return ParamType::ScriptShort;
    else if constexpr (std::is_same_v<T, ShortPair>)
        return ParamType::ShortPair;
    else if constexpr (std::is_same_v<T, int>)
        return ParamType::Int;
    else if constexpr (std::is_array_v<T>) {
        static_assert(std::is_same_v<std::remove_extent_t<T>, float> && std::rank_v<T> == 1 &&
                          std::extent_v<T> <= MaxDefaultFloats,
                      "an array parameter is a few floats");
        return ParamType::Floats;
    } else {
        static_assert(std::is_same_v<T, const char *>,
                      "a parameter is a float, a point, a colour, a short (or a script's short), a "
                      "pair of shorts, an int, a few floats or a text");
        return ParamType::Text;
    }
}

template <class T>
T read_as(const void *value, [[maybe_unused]] RiValueKind kind)
{
    if constexpr (std::is_same_v<T, float>)
        return read_float(value);
    else if constexpr (std::is_same_v<T, point>)
        return read_point(value);
    else if constexpr (std::is_same_v<T, color>)
        return read_color(value);
    else if constexpr (std::is_same_v<T, short>)
        return read_short(value); // a short whatever the kind: callers convert their numbers
    else if constexpr (std::is_same_v<T, ScriptShort>)
        return read_script_short(value, kind);
    else if constexpr (std::is_same_v<T, ShortPair>)
        return read_short_pair(value);
    else if constexpr (std::is_same_v<T, int>)
        return read_int(value);
    else
        return read_string(value);
}

/// Stores a value into its field: an array takes as many floats as it holds.
template <class T>
void store_as(T &field, const void *value, [[maybe_unused]] RiValueKind kind)
{
    if constexpr (std::is_array_v<T>)
        std::memcpy(field, value, sizeof field);
    else
        field = read_as<T>(value, kind);
}

template <class T>
constexpr ParamDefault default_of(const T &value)
{
    ParamDefault d;
    if constexpr (std::is_same_v<T, float>)
        d.floats[0] = value;
    else if constexpr (std::is_same_v<T, point>)
        d.floats[0] = value.x, d.floats[1] = value.y, d.floats[2] = value.z;
    else if constexpr (std::is_same_v<T, color>)
        d.floats[0] = value.r, d.floats[1] = value.g, d.floats[2] = value.b;
    else if constexpr (std::is_same_v<T, short>)
        d.integer = value;
    else if constexpr (std::is_same_v<T, ScriptShort>)
        d.integer = value.value;
    else if constexpr (std::is_same_v<T, ShortPair>)
        d.pair[0] = value.x, d.pair[1] = value.y;
    else if constexpr (std::is_same_v<T, int>)
        d.whole = value;
    else if constexpr (std::is_array_v<T>) {
        for (std::size_t i = 0; i < std::extent_v<T>; ++i)
            d.floats[i] = value[i];
    } else
        d.text = value;
    return d;
}

/// The value pointer of a default, as a caller would pass it.
inline const void *default_value(ParamType type, const ParamDefault &d)
{
    switch (type) {
    case ParamType::Short:
    case ParamType::ScriptShort: return &d.integer;
    case ParamType::ShortPair: return d.pair;
    case ParamType::Int: return &d.whole;
    case ParamType::Text: return &d.text;
    default: return d.floats;
    }
}

/// Whether a value of the sort the caller declared can be read as `type`.
inline bool sort_fits(ParamType type, RiValueKind kind)
{
    if (kind == RiValueKind::Unknown)
        return true;
    return (type == ParamType::Text) == (kind == RiValueKind::Text);
}

} // namespace params_detail

/// The row of a parameter named `name` that fills `Member` and defaults to `fallback`.
template <auto Member>
constexpr ParamRow<params_detail::Owner<Member>> param(const char *name, const params_detail::Field<Member> &fallback)
{
    using Settings = params_detail::Owner<Member>;
    using T = params_detail::Field<Member>;
    ParamRow<Settings> row{name, params_detail::type_of<T>(),
                           [](Settings &settings, const void *value) {
                               params_detail::store_as<T>(settings.*Member, value, RiValueKind::Unknown);
                           },
                           params_detail::default_of<T>(fallback)};
    if constexpr (std::is_same_v<T, ScriptShort>)
        row.store_sorted = [](Settings &settings, const void *value, RiValueKind kind) {
            params_detail::store_as<T>(settings.*Member, value, kind);
        };
    return row;
}

/// Gives every field that has a row its default.
template <class Settings, std::size_t N>
void set_defaults(const ParamRow<Settings> (&rows)[N], Settings &settings)
{
    for (const ParamRow<Settings> &row : rows)
        row.store(settings, params_detail::default_value(row.type, row.fallback));
}

/// Where a kind's reading departs from the protocol; the default is the protocol.
struct ParamRules {
    bool unknown_refused = false;        ///< a name without a row reports the message too
    bool null_passed_over = false;       ///< a pair with a null value is skipped, not reported
    bool wrong_sort_passed_over = false; ///< so is a value of the other sort than its row reads
};

/// Reads the list into `settings` by the rows, without setting defaults first. False, after
/// reporting `message`, when a pair the rules refuse ended the reading.
template <class Settings, std::size_t N>
bool read_params(ParamList &params, const char *message, const ParamRow<Settings> (&rows)[N], Settings &settings,
                 ParamRules rules = {})
{
    while (const RiParam *pair = params.next()) {
        const ParamRow<Settings> *row = nullptr;
        for (const ParamRow<Settings> &candidate : rows)
            if (std::strcmp(candidate.name, pair->name) == 0) {
                row = &candidate;
                break;
            }
        bool refused;
        if (!pair->value)
            refused = !rules.null_passed_over;
        else if (!row)
            refused = rules.unknown_refused;
        else if (!params_detail::sort_fits(row->type, pair->kind))
            refused = !rules.wrong_sort_passed_over;
        else {
            if (row->store_sorted)
                row->store_sorted(settings, pair->value, pair->kind);
            else
                row->store(settings, pair->value);
            continue;
        }
        if (refused) {
            RiErrorPrint(0, 0, message);
            return false;
        }
    }
    return true;
}

/// The defaults, then the list: what a kind's create or a shader's parameter parser does.
template <class Settings, std::size_t N>
bool read_settings(ParamList &params, const char *message, const ParamRow<Settings> (&rows)[N], Settings &settings,
                   ParamRules rules = {})
{
    set_defaults(rows, settings);
    return read_params(params, message, rows, settings, rules);
}

} // namespace fotrel
