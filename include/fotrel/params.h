// Parameter lists: (name, pointer to value) pairs ended by a null name. Every primitive and
// shader reads its parameters from a ParamList. The variadic operations pack their arguments
// into an array of RiParam; the `V` forms take such an array directly.
#pragma once

#include "fotrel/export.h"

#include <cstdarg>
#include <cstddef>
#include <vector>

/// What a value is, when the caller can say: a script's binding knows whether it passes numbers
/// or a text, a variadic call does not. A parameter that reads a text refuses numbers, and one
/// that reads numbers refuses a text, with the kind's parameter message.
enum class RiValueKind : unsigned char { Unknown, Numbers, Text };

/// One (name, value pointer) pair. A float value points at one float, a point or colour at
/// three, a string at the string pointer.
struct RiParam {
    const char *name;
    const void *value;
    RiValueKind kind = RiValueKind::Unknown;
};

/// Ends a variadic parameter list: `RiSurface("plastic", "Ks", &ks, RI_NULL)`.
inline constexpr std::nullptr_t RI_NULL = nullptr;

/// A cursor over a parameter list.
class ParamList {
public:
    /// `pairs` ends with a pair whose name is null; a null `pairs` is an empty list.
    explicit ParamList(const RiParam *pairs) : next_(pairs) {}

    /// The next pair; null at the end of the list.
    const RiParam *next()
    {
        if (!next_ || !next_->name)
            return nullptr;
        return next_++;
    }

    /// Reads the next pair; false at the end of the list.
    bool next(const char *&name, const void *&value)
    {
        const RiParam *pair = next();
        if (!pair)
            return false;
        name = pair->name;
        value = pair->value;
        return true;
    }

private:
    const RiParam *next_;
};

/// The variadic (name, value) pairs that follow the last named argument, ended by a null pair.
FOTREL_API std::vector<RiParam> ri_pack_params(std::va_list args);
