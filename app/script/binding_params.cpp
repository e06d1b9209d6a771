// Turning argument slots into the renderer's argument forms: texts, handles and parameter lists.
#include "binding_internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace script::binding {

const char *slot_text(const ArgSlot &slot) { return slot.kind == ArgKind::String ? slot.str.text : nullptr; }

const char *text_arg(BuiltinCall &call, int index)
{
    const char *text = index < static_cast<int>(call.arg_slots.size()) ? slot_text(call.arg_slots[index]) : nullptr;
    if (!text)
        call.parameter_error();
    return text;
}

bool handle_arg(BuiltinCall &call, int index, KindSet kinds, void *&handle)
{
    handle = nullptr;
    if (index >= static_cast<int>(call.arg_slots.size())) {
        call.parameter_error();
        return false;
    }
    const ArgSlot &slot = call.arg_slots[index];
    // A text is never an object; a handle must be one the renderer gave out since its last
    // RiBegin, of a kind the operation accepts. A null handle (a failed creation, already
    // reported by the renderer) is passed on: the renderer ignores it.
    if (slot.kind != ArgKind::String || slot.str.text || (slot.str.handle && !known(slot.str.handle, kinds))) {
        call.parameter_error();
        return false;
    }
    handle = slot.str.handle;
    return true;
}

bool param_pairs(BuiltinCall &call, ParamPairs &out)
{
    out = ParamPairs{};
    const int n = static_cast<int>(call.arg_slots.size());
    for (int i = 1; i + 1 < n; i += 2) {
        const char *name = slot_text(call.arg_slots[i]);
        const ArgSlot &value = call.arg_slots[i + 1];
        if (!name) {
            call.parameter_error();
            return false;
        }
        const RiValueKind kind = value.kind == ArgKind::String ? RiValueKind::Text : RiValueKind::Numbers;
        out.pairs[out.count++] = RiParam{name, value.value_pointer(), kind};
    }
    out.pairs[out.count] = RiParam{nullptr, nullptr};
    return true;
}

bool name_and_pairs(BuiltinCall &call, const char *&name, ParamPairs &out)
{
    out = ParamPairs{};
    name = nullptr;
    if (call.arg_slots.empty())
        return true;
    name = text_arg(call, 0);
    return name && param_pairs(call, out);
}

void resolve_file_names(const BuiltinCall &call, ParamPairs &params, std::initializer_list<const char *> names,
                        ScriptFileNames &held)
{
    const std::string &script = call.state.in_file;
    const std::size_t slash = script.find_last_of('/');
    if (slash == std::string::npos)
        return; // the script is in the current folder
    for (int i = 0; i < params.count; ++i) {
        RiParam &pair = params.pairs[i];
        if (pair.kind != RiValueKind::Text)
            continue;
        const char *name = *static_cast<const char *const *>(pair.value);
        const bool file = std::any_of(names.begin(), names.end(),
                                      [&pair](const char *wanted) { return std::strcmp(pair.name, wanted) == 0; });
        if (!file || !name || name[0] == '/' || name[0] == '\0')
            continue;
        held.paths[i] = script.substr(0, slash + 1) + name;
        held.texts[i] = held.paths[i].c_str();
        pair.value = &held.texts[i];
    }
}

float to_float(double x)
{
    if (x > double(FLT_MAX))
        return HUGE_VALF;
    if (x < -double(FLT_MAX))
        return -HUGE_VALF;
    return static_cast<float>(x);
}

} // namespace script::binding
