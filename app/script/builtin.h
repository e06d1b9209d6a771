// The built-in function table and its call protocol, and the seam through which the engine's own
// block keywords reach the renderer.
//
// A built-in is one row {name, code, argument count, argument form, binding function}. The
// interpreter fetches the arguments the row's form names into slots, calls the binding function
// with them and then asks the seam for the renderer's status word. The binding function converts
// the slots into the renderer's argument forms, calls the renderer and returns the script value.
//
// A table is one constexpr array, checked where it is written:
//     inline constexpr FuncRow table[] = {
//         {"Name", 1, 3, form("i i f1"), bind_name},         // fixed arguments
//         {"Other", 2, ArgsParameterList, form("params"), bind_other},
//     };
//     static_assert(builtin_table_is_valid(table));
// and installed with install_builtins before INIT_LEX registers its names.
#pragma once

#include "script_types.h"

#include <cstdint>
#include <span>

namespace script {

struct ScriptState;

/// How one argument of a fixed-argument built-in is fetched.
enum class ArgKind : std::uint8_t {
    String,  ///< a string value: its text or handle
    Integer, ///< a number: its first component truncated toward zero to a 16-bit integer
    Floats,  ///< k floats: a number extended by its last component, or a bracket list
};

struct ArgShape {
    ArgKind kind = ArgKind::String;
    std::uint8_t floats = 0; ///< k of a float argument
};

/// Most arguments a fixed form fetches, floats held by one slot, slots of one call.
inline constexpr int FormMax = 8;
inline constexpr int SlotFloats = 16;
inline constexpr int SlotsMax = 19;
/// Argument count of a built-in that takes a parameter list of any length.
inline constexpr short ArgsParameterList = 99;

/// The arguments a built-in fetches: a fixed list of forms, or a parameter list (every argument
/// evaluated into a slot). Written as a descriptor: `form("i i f1")`, `form("f16")`,
/// `form("params")`; "s" string, "i" integer, "fN" N floats.
struct ArgForm {
    bool parameter_list = false;
    std::uint8_t size = 0;
    ArgShape args[FormMax] = {};
};

/// Builds an argument form from its descriptor; a bad descriptor fails to compile in a constexpr
/// table.
constexpr ArgForm form(const char *descriptor)
{
    ArgForm result;
    const char *p = descriptor;
    auto same = [](const char *a, const char *b) {
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        return *a == *b;
    };
    if (same(p, "params")) {
        result.parameter_list = true;
        return result;
    }
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        if (result.size == FormMax)
            throw "too many arguments in a form";
        ArgShape shape;
        if (*p == 's') {
            shape.kind = ArgKind::String;
            ++p;
        } else if (*p == 'i') {
            shape.kind = ArgKind::Integer;
            ++p;
        } else if (*p == 'f') {
            shape.kind = ArgKind::Floats;
            ++p;
            int k = 0;
            while (*p >= '0' && *p <= '9')
                k = k * 10 + (*p++ - '0');
            if (k < 1 || k > SlotFloats)
                throw "float count out of range in a form";
            shape.floats = static_cast<std::uint8_t>(k);
        } else {
            throw "unknown letter in a form";
        }
        result.args[result.size++] = shape;
    }
    return result;
}

/// One fetched argument.
struct ArgSlot {
    ArgKind kind = ArgKind::Floats;
    short count = 0; ///< floats held in `f`
    float f[SlotFloats] = {};
    ScriptString str; ///< a string argument
    int integer = 0;  ///< an integer argument

    /// The parameter value of a parameter pair: the address of the text (or handle) pointer for
    /// a string, else the address of the floats.
    const void *value_pointer() const
    {
        if (kind == ArgKind::String)
            return str.text ? static_cast<const void *>(&str.text) : static_cast<const void *>(&str.handle);
        return f;
    }
};

struct FuncRow;

/// What a binding function receives: the row being executed and the slots fetched by its form.
/// A binding that fetches by its own rules (a row with an empty form) uses `fetch`.
struct BuiltinCall {
    ScriptState &state;
    const FuncRow &row;
    const T_TREE *args;           ///< the call's argument list, unevaluated
    std::span<ArgSlot> arg_slots; ///< filled by the row's form; bindings may rewrite them
    int line = 0;                 ///< newlines before the call in the script

    /// Fetches argument `index` (from 0) by `shape` into `out`; false after reporting the
    /// built-in's parameter message.
    bool fetch(int index, ArgShape shape, ArgSlot &out);
    /// Reports the built-in's parameter message ("%sの関数パラメータが違います") at the call's
    /// line in the error file and stops every later built-in call of the run.
    void parameter_error();
};

/// The renderer call of a built-in; returns the script value (a zero value, a number or a handle).
using BindingFn = T_TREE (*)(BuiltinCall &call);

struct FuncRow {
    const char *name; ///< matched without regard to case
    int code;
    short argc; ///< the count the parser checks; ArgsParameterList for any count
    ArgForm form;
    BindingFn fn;
};

/// The row of the active table with `code`, or null.
const FuncRow *find_builtin(std::span<const FuncRow> table, int code);

/// Checks a table at compile time: names present, codes unique and positive, a binding for
/// every row, a fixed form no longer than the count the parser checks.
constexpr bool builtin_table_is_valid(std::span<const FuncRow> table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        const FuncRow &row = table[i];
        if (!row.name || !*row.name || row.code <= 0 || !row.fn)
            return false;
        if (!row.form.parameter_list && row.argc != ArgsParameterList && row.form.size > row.argc)
            return false;
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[j].code == row.code)
                return false;
    }
    return true;
}

/// Script values a binding returns.
T_TREE value_none();
T_TREE value_number(float x);
T_TREE value_handle(void *handle);

/// The renderer's begin/end pairs the block keywords issue.
enum class Block : std::uint8_t { Start, World, Trans, Solid, Prim, Diff, Lig, Refl, Refr, Att };

/// Everything the engine itself needs of the renderer. The binding fills it with the renderer's
/// operations; tests fill it with recorders. Any entry may be null (nothing is called).
struct RendererSeam {
    /// RiBegin(name), RiWorldBegin(), RiSolidBegin(name), RiLightBegin(handle), ...
    void (*begin)(Block block, ScriptString name) = nullptr;
    /// RiWorldEnd(), RiSolidEnd(), ... (never called for Start)
    void (*end)(Block block) = nullptr;
    /// RiStatus(): the renderer's status word, reset by the call.
    short (*status)() = nullptr;
    /// RiGetDC(0): releases the renderer's display before a fatal exit.
    void (*release_display)() = nullptr;
};

/// Installs the built-in table registered by the next INIT_LEX and the renderer seam.
void install_builtins(ScriptState &s, std::span<const FuncRow> table, const RendererSeam *seam);

} // namespace script
