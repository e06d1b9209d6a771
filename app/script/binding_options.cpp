// Built-ins of the camera and image options, the display and the pixel filter.
#include "binding_internal.h"

#include "fotrel/display.h"
#include "fotrel/options.h"
#include "fotrel/render.h"

#include <cstring>
#include <strings.h>

namespace script::binding {

namespace {

float scalar(const BuiltinCall &call, int index) { return call.arg_slots[index].f[0]; }

struct FilterRow {
    const char *name;
    RtFilterFunc filter;
};

constexpr FilterRow filter_tbl[] = {
    {"GaussianFilter", RiGaussianFilter},     {"BoxFilter", RiBoxFilter},   {"TriangleFilter", RiTriangleFilter},
    {"CatmullRomFilter", RiCatmullRomFilter}, {"SincFilter", RiSincFilter},
};

// The display types the renderer knows; any other type leaves the previous display in place.
constexpr const char *display_types[] = {"framebuffer", "file", "kelvane", "superframe", "window", "fwindow", "mem"};

bool known_display_type(const char *type)
{
    for (const char *known : display_types)
        if (std::strcmp(type, known) == 0)
            return true;
    return false;
}

} // namespace

T_TREE bind_format(BuiltinCall &call)
{
    const int xres = call.arg_slots[0].integer, yres = call.arg_slots[1].integer;
    RiFormat(xres, yres, scalar(call, 2));
    display().xres = xres;
    display().yres = yres;
    return value_none();
}

T_TREE bind_frame_aspect_ratio(BuiltinCall &call)
{
    RiFrameAspectRatio(scalar(call, 0));
    return value_none();
}

T_TREE bind_screen_window(BuiltinCall &call)
{
    RiScreenWindow(scalar(call, 0), scalar(call, 1), scalar(call, 2), scalar(call, 3));
    return value_none();
}

T_TREE bind_crop_window(BuiltinCall &call)
{
    RiCropWindow(scalar(call, 0), scalar(call, 1), scalar(call, 2), scalar(call, 3));
    for (int i = 0; i < 4; ++i)
        display().crop[i] = scalar(call, i);
    return value_none();
}

T_TREE bind_projection(BuiltinCall &call)
{
    const char *name;
    ParamPairs params;
    if (name_and_pairs(call, name, params))
        RiProjectionV(name, params.pairs);
    return value_none();
}

T_TREE bind_clipping(BuiltinCall &call)
{
    RiClipping(scalar(call, 0), scalar(call, 1));
    return value_none();
}

T_TREE bind_depth_of_field(BuiltinCall &call)
{
    RiDepthOfField(scalar(call, 0), scalar(call, 1), scalar(call, 2));
    return value_none();
}

T_TREE bind_pixel_variance(BuiltinCall &call)
{
    const float *f = call.arg_slots[0].f;
    RiPixelVariance(color{f[0], f[1], f[2]});
    return value_none();
}

T_TREE bind_pixel_step(BuiltinCall &call)
{
    RiPixelStep(scalar(call, 0), scalar(call, 1));
    return value_none();
}

T_TREE bind_pixel_samples(BuiltinCall &call)
{
    RiPixelSamples(scalar(call, 0), scalar(call, 1));
    return value_none();
}

T_TREE bind_pixel_filter(BuiltinCall &call)
{
    const char *name = slot_text(call.arg_slots[0]);
    if (!name)
        return value_none();
    for (const FilterRow &row : filter_tbl) {
        if (strcasecmp(name, row.name) == 0) {
            RiPixelFilter(row.filter, scalar(call, 1), scalar(call, 2));
            break;
        }
    }
    return value_none();
}

T_TREE bind_exposure(BuiltinCall &call)
{
    RiExposure(scalar(call, 0), scalar(call, 1));
    return value_none();
}

T_TREE bind_quantize(BuiltinCall &call)
{
    const char *type = text_arg(call, 0);
    if (type)
        RiQuantize(type, call.arg_slots[1].integer, call.arg_slots[2].integer, call.arg_slots[3].integer,
                   scalar(call, 4));
    return value_none();
}

// Display name type mode [parameter value]...: one to three parameter pairs.
T_TREE bind_display(BuiltinCall &call)
{
    const int n = static_cast<int>(call.arg_slots.size());
    if (n < 3 || n > 9 || n % 2 == 0) {
        call.parameter_error();
        return value_none();
    }
    const char *name = text_arg(call, 0);
    const char *type = name ? text_arg(call, 1) : nullptr;
    const char *mode = type ? text_arg(call, 2) : nullptr;
    if (!mode)
        return value_none();
    // The renderer reads every display parameter but "access" as two 16-bit integers: they
    // replace the first two components of the value, in place.
    for (int i = 3; i + 1 < n; i += 2) {
        const char *parameter = slot_text(call.arg_slots[i]);
        ArgSlot &value = call.arg_slots[i + 1];
        if (!parameter || std::strcmp(parameter, "access") == 0 || value.kind != ArgKind::Floats)
            continue;
        const short pair[2] = {to_i16(value.f[0]), to_i16(value.f[1])};
        std::memcpy(value.f, pair, sizeof pair);
    }
    // Rebuild the pairs over the slots, now that the values are in place.
    std::span<ArgSlot> rest = call.arg_slots.subspan(2);
    BuiltinCall pairs_call{call.state, call.row, call.args, rest, call.line};
    ParamPairs params;
    if (!param_pairs(pairs_call, params))
        return value_none();

    // A memory display writes into the buffer its name points at; a script has no buffer to
    // give, so it gets none (the memory display then writes nothing).
    const bool memory = preview_mode() || std::strcmp(type, "mem") == 0;
    RiDisplayV(memory ? nullptr : name, type, mode, params.pairs);

    DisplayRecord &record = display();
    record.mode = mode;
    if (preview_mode())
        record.type = "mem";
    else if (known_display_type(type))
        record.type = type;
    if (record.type != "mem")
        record.name = name;
    return value_none();
}

T_TREE bind_frame_camera(BuiltinCall &call)
{
    FrameCamera(scalar(call, 0), scalar(call, 1), scalar(call, 2));
    return value_none();
}

T_TREE bind_place_camera(BuiltinCall &call)
{
    const float *from = call.arg_slots[0].f, *to = call.arg_slots[1].f;
    PlaceCamera(point{from[0], from[1], from[2]}, point{to[0], to[1], to[2]}, scalar(call, 2));
    return value_none();
}

T_TREE bind_painter_loop(BuiltinCall &call)
{
    RiPainterLoop(static_cast<float>(call.arg_slots[0].integer));
    return value_none();
}

} // namespace script::binding
