// Built-ins of the renderer frame: starting a render under the run mode, the world and
// attribute blocks, the attribute setters and the error handler.
#include "binding_internal.h"

#include "fotrel/frame.h"
#include "fotrel/reflectance.h"
#include "fotrel/render.h"
#include "fotrel/texture.h"

#include <cstring>
#include <strings.h>

namespace script::binding {

namespace {

// Takes the first three floats as they stand. The slot's kind is not looked at here, so this suits
// only slots that hold at least three components.
color slot_color(const ArgSlot &slot) { return {slot.f[0], slot.f[1], slot.f[2]}; }

} // namespace

T_TREE bind_begin(BuiltinCall &call)
{
    // The wire and clear run modes replace the script's render mode; its name is not read.
    if (call.state.wire_flag == 1) {
        // Returning here leaves the script's argument unfetched, so even a call with an unusable
        // name starts the render in these modes.
        begin_render("wire");
        return value_none();
    }
    if (call.state.wire_flag == 2) {
        begin_render("clear");
        return value_none();
    }
    ArgSlot name;
    // This built-in fetches its own argument instead of reading arg_slots, which lets the run
    // modes above go first. If the fetch fails, no render begins.
    if (!call.fetch(0, ArgShape{ArgKind::String, 0}, name))
        return value_none();
    // A string slot can carry a handle instead of a text; its text is then null and no mode can be
    // taken from it.
    if (!name.str.text) {
        call.parameter_error();
        return value_none();
    }
    // Goes through begin_render, not RiBegin directly, so that handles of the previous render are
    // forgotten and handle_arg refuses them from now on.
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
    // Set only after RiWorldEnd has returned, so world_ended() does not report a render that is
    // still being prepared.
    set_world_ended();
    return value_none();
}

T_TREE bind_attribute_begin(BuiltinCall &)
{
    GraphicsState *record = RiAttributeBegin();
    // Without this record bind_attribute_instance would refuse the handle. A null record is not
    // remembered but is still returned, and handle_arg lets null through.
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
    RiColor(slot_color(call.arg_slots[0]));
    return value_none();
}

T_TREE bind_opacity(BuiltinCall &call)
{
    RiOpacity(slot_color(call.arg_slots[0]));
    return value_none();
}

T_TREE bind_refract(BuiltinCall &call)
{
    RiRefract(call.arg_slots[0].f[0]);
    return value_none();
}

T_TREE bind_texture_coordinates(BuiltinCall &call)
{
    float v[8];
    // The eight coordinates are eight separate one-number slots, not one slot of eight floats.
    for (int i = 0; i < 8; ++i)
        v[i] = call.arg_slots[i].f[0];
    RiTextureCoordinates(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return value_none();
}

// The reflectance functions a script can choose by name (exact case).
struct ShadingRow {
    const char *name;
    RtShadingFunction function;
};
constexpr ShadingRow shading_tbl[] = {
    {"phong", phong}, {"blinn", blinn}, {"cook", cook}, {"specular", specular}, {"anisotropic", anisotropic},
};

T_TREE bind_shading(BuiltinCall &call)
{
    const char *name = slot_text(call.arg_slots[0]);
    // Uses slot_text, not text_arg: an argument that is not a text is ignored without a parameter
    // error.
    if (!name)
        return value_none();
    // A name without a row, such as "Phong" with a capital, leaves the current reflectance
    // function in place.
    for (const ShadingRow &row : shading_tbl)
        if (std::strcmp(name, row.name) == 0) {
            RiShading(row.function);
            break;
        }
    return value_none();
}

T_TREE bind_make_texture(BuiltinCall &call)
{
    const char *swrap = slot_text(call.arg_slots[0]), *twrap = slot_text(call.arg_slots[1]);
    // A slot that is not a text becomes an empty string, so the renderer is not handed null.
    RiMakeTexture(swrap ? swrap : "", twrap ? twrap : "");
    return value_none();
}

T_TREE bind_isotropic(BuiltinCall &call)
{
    RiIsotropic(call.arg_slots[0].f[0], call.arg_slots[1].f[0]);
    return value_none();
}

T_TREE bind_ray_nest(BuiltinCall &call)
{
    RiRayNest(call.arg_slots[0].integer);
    return value_none();
}

T_TREE bind_error_handler(BuiltinCall &call)
{
    const char *name = slot_text(call.arg_slots[0]);
    if (!name)
        return value_none();
    // Case is ignored here, unlike in bind_shading: "PRINT" also selects RiErrorPrint. Any other
    // name keeps the handler already set.
    if (strcasecmp(name, "Print") == 0)
        RiErrorHandler(RiErrorPrint);
    else if (strcasecmp(name, "Abort") == 0)
        RiErrorHandler(RiErrorAbort);
    return value_none();
}

T_TREE bind_back_color(BuiltinCall &call)
{
    RiBackColor(slot_color(call.arg_slots[0]));
    return value_none();
}

// Reads no argument and calls nothing in the renderer, so a row bound to it is accepted without
// effect.
T_TREE bind_nothing(BuiltinCall &) { return value_none(); }

} // namespace script::binding
