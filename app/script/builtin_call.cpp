// Calling a built-in: fetching its arguments into slots by the row's form, calling the binding
// function, and reading the renderer's status afterwards.
#include "interpreter.h"
#include "lexer.h"

#include <cstdio>

namespace script {

namespace {

int list_length(const T_TREE *list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

const T_TREE *list_element(const T_TREE *list, int index)
{
    for (; list && index > 0; --index)
        list = list->next;
    return list;
}

// The first components of a bracket list's elements, at most `limit` of them; false when an
// element is not a number or, with `strict`, when there are more elements than `limit`.
bool vector_components(ScriptState &s, const T_TREE &vector, int limit, bool strict, ArgSlot &out)
{
    int n = 0;
    for (const T_TREE *e = vector.right; e; e = e->next) {
        if (n == limit) {
            if (strict)
                return false;
            break;
        }
        const T_TREE value = ACTION(s, e);
        if (value.type != NUMBER || value.count < 1)
            return false;
        out.f[n++] = value.v[0];
    }
    out.count = static_cast<short>(n);
    return true;
}

// One argument of a parameter list: a number's components, a string, or a bracket list.
bool fetch_parameter(ScriptState &s, const T_TREE *arg, ArgSlot &out)
{
    const T_TREE value = ACTION(s, arg);
    out = ArgSlot{};
    switch (value.type) {
    case NUMBER:
        if (value.count < 1 || value.count > 3)
            return false;
        out.kind = ArgKind::Floats;
        out.count = value.count;
        for (int i = 0; i < value.count; ++i)
            out.f[i] = value.v[i];
        return true;
    case STRING:
        out.kind = ArgKind::String;
        out.str = value.str;
        return true;
    case VECTOR: out.kind = ArgKind::Floats; return vector_components(s, value, SlotFloats, true, out);
    default: return false;
    }
}

} // namespace

bool BuiltinCall::fetch(int index, ArgShape shape, ArgSlot &out)
{
    out = ArgSlot{};
    out.kind = shape.kind;
    const T_TREE *arg = list_element(args, index);
    if (!arg) {
        parameter_error();
        return false;
    }
    const T_TREE value = ACTION(state, arg);
    bool ok = false;
    switch (shape.kind) {
    case ArgKind::String:
        ok = value.type == STRING;
        out.str = value.str;
        break;
    case ArgKind::Integer:
        ok = value.type == NUMBER && value.count >= 1;
        out.integer = to_i16(value.v[0]);
        break;
    case ArgKind::Floats: {
        const int k = shape.floats < 1 ? 1 : shape.floats > SlotFloats ? SlotFloats : shape.floats;
        if (value.type == NUMBER && value.count >= 1 && value.count <= 3) {
            // a number is extended by its last component; extra components are ignored
            for (int i = 0; i < k; ++i)
                out.f[i] = value.v[i < value.count ? i : value.count - 1];
            ok = true;
        } else if (value.type == VECTOR) {
            // a bracket list gives its elements' first components; the rest stay 0
            ok = vector_components(state, value, k, false, out);
        }
        out.count = static_cast<short>(k);
        break;
    }
    }
    if (!ok)
        parameter_error();
    return ok;
}

void BuiltinCall::parameter_error()
{
    char message[TextMax + 64];
    std::snprintf(message, sizeof message, "%sの関数パラメータが違います", row.name);
    // The position is the call's own: its line, its name in quotes.
    const T_STRING saved_token = state.str;
    const int saved_line = state.line;
    state.str = T_STRING{};
    state.str.type = FUNCTION;
    std::snprintf(state.str.text, sizeof state.str.text, "%s", row.name);
    state.line = line;
    SYNTAX_ERR(state, message);
    state.str = saved_token;
    state.line = saved_line;
}

const FuncRow *find_builtin(std::span<const FuncRow> table, int code)
{
    for (const FuncRow &row : table)
        if (row.code == code)
            return &row;
    return nullptr;
}

T_TREE value_none() { return T_TREE{}; }

T_TREE value_number(float x)
{
    T_TREE value;
    value.type = NUMBER;
    value.code = STORE_FLOAT;
    value.count = 1;
    value.v[0] = x;
    return value;
}

T_TREE value_handle(void *handle)
{
    T_TREE value;
    value.type = STRING;
    value.code = STORE_STRING;
    value.count = 1;
    value.str.handle = handle;
    return value;
}

void install_builtins(ScriptState &s, std::span<const FuncRow> table, const RendererSeam *seam)
{
    s.func_tbl = table;
    s.seam = seam;
}

T_TREE FUNC_VANTELO(ScriptState &s, const T_TREE *node)
{
    if (s.lex_error)
        return value_none();
    const FuncRow *row = find_builtin(s.func_tbl, node->code);
    if (!row)
        return value_none();
    s.current_func = row->name;

    ArgSlot arg_slots[SlotsMax];
    BuiltinCall call{s, *row, node->right, {}, node->line};
    int used = 0;
    if (row->form.parameter_list) {
        const int n = list_length(node->right);
        if (n > SlotsMax || (n != 0 && n % 2 == 0)) {
            call.parameter_error();
            return value_none();
        }
        for (const T_TREE *arg = node->right; arg; arg = arg->next) {
            // the kind's name and every parameter name are texts (or handles)
            const bool is_name = used == 0 || used % 2 == 1;
            if (!fetch_parameter(s, arg, arg_slots[used]) || (is_name && arg_slots[used].kind != ArgKind::String)) {
                call.parameter_error();
                return value_none();
            }
            ++used;
        }
    } else {
        for (; used < row->form.size; ++used)
            if (!call.fetch(used, row->form.args[used], arg_slots[used]))
                return value_none();
    }
    call.arg_slots = std::span<ArgSlot>(arg_slots, static_cast<std::size_t>(used));
    T_TREE result = row->fn(call);
    check_renderer_status(s);
    return result;
}

} // namespace script
