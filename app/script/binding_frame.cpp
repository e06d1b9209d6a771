// Built-ins of the renderer frame: starting a render under the run mode, the world and
// attribute blocks, the attribute setters and the error handler.
#include "binding_internal.h"

#include "fotrel/frame.h"
#include "fotrel/render.h"

#include <strings.h>

namespace script::binding {

namespace {

color slot_color(const ArgSlot &slot) { return {slot.f[0], slot.f[1], slot.f[2]}; }

} // namespace

T_TREE bind_begin(BuiltinCall &call)
{
    // The wire and clear run modes replace the script's render mode; its name is not read.
    if (call.state.wire_flag == 1) {
        begin_render("wire");
        return value_none();
    }
    if (call.state.wire_flag == 2) {
        begin_render("clear");
        return value_none();
    }
    ArgSlot name;
    if (!call.fetch(0, ArgShape{ArgKind::String, 0}, name))
        return value_none();
    if (!name.str.text) {
        call.parameter_error();
        return value_none();
    }
    begin_render(name.str.text);
    return value_none();
}

T_TREE bind_world_begin(BuiltinCall &)
{
    RiWorldBegin();
    return value_none();
}

T_TREE bind_world_end(BuiltinCall &)
{
    RiWorldEnd();
    set_world_ended();
    return value_none();
}

T_TREE bind_attribute_begin(BuiltinCall &)
{
    GraphicsState *record = RiAttributeBegin();
    remember(record, HandleKind::Attributes);
    return value_handle(record);
}

T_TREE bind_attribute_end(BuiltinCall &)
{
    RiAttributeEnd();
    return value_none();
}

T_TREE bind_color(BuiltinCall &call)
{
    RiColor(slot_color(call.slots[0]));
    return value_none();
}

T_TREE bind_opacity(BuiltinCall &call)
{
    RiOpacity(slot_color(call.slots[0]));
    return value_none();
}

T_TREE bind_refract(BuiltinCall &call)
{
    RiRefract(call.slots[0].f[0]);
    return value_none();
}

T_TREE bind_isotropic(BuiltinCall &call)
{
    RiIsotropic(call.slots[0].f[0], call.slots[1].f[0]);
    return value_none();
}

T_TREE bind_ray_nest(BuiltinCall &call)
{
    RiRayNest(call.slots[0].integer);
    return value_none();
}

T_TREE bind_error_handler(BuiltinCall &call)
{
    const char *name = slot_text(call.slots[0]);
    if (!name)
        return value_none();
    if (strcasecmp(name, "Print") == 0)
        RiErrorHandler(RiErrorPrint);
    else if (strcasecmp(name, "Abort") == 0)
        RiErrorHandler(RiErrorAbort);
    return value_none();
}

T_TREE bind_back_color(BuiltinCall &call)
{
    RiBackColor(slot_color(call.slots[0]));
    return value_none();
}

T_TREE bind_nothing(BuiltinCall &) { return value_none(); }

} // namespace script::binding
