// RiDisplay: choosing the display and reading the settings every display shares.
#include "fotrel/display.h"

#include "render/core/render_context.h"
#include "render/display/display_kinds.h"
#include "render/display/display_state.h"

#include <vector>

namespace fotrel {

namespace {

// The parameters every display shares, read after the driver has read its own.
struct SharedDisplaySettings {
    ShortPair origin, step;
    const char *access; // a text starting with 'a' selects append access
};

constexpr ParamRow<SharedDisplaySettings> SharedDisplayRows[] = {
    param<&SharedDisplaySettings::origin>("origin", {0, 0}),
    param<&SharedDisplaySettings::step>("step", {1, 1}),
    param<&SharedDisplaySettings::access>("access", nullptr),
};

// Reads the shared parameters into the display. Names the rows do not know belong to the
// driver and a pair without a value is passed over; a value of the wrong sort is reported and
// ends the reading. What is not given stays as it was.
void read_shared_params(const RiParam *params, DisplayState &display)
{
    SharedDisplaySettings s{{display.origin_x, display.origin_y},
                            {display.step_x, display.step_y},
                            display.setup.append ? "append" : nullptr}; // the flag as it stands
    ParamList list(params);
    read_params(list, DisplayParamMessage, SharedDisplayRows, s, {.null_passed_over = true});
    display.origin_x = s.origin.x;
    display.origin_y = s.origin.y;
    display.step_x = s.step.x;
    display.step_y = s.step.y;
    display.setup.append = s.access && s.access[0] == 'a';
}

} // namespace

void reset_display()
{
    DisplayState &display = render_context().display;
    display = DisplayState{};
    display.setup.mode = "rgb";
    ParamList none(nullptr);
    display.driver = make_file_display(display.setup, none);
}

void finish_display()
{
    if (DisplayDriver *driver = render_context().display.driver.get())
        driver->finish();
}

const void *display_open_name()
{
    const DisplayState &display = render_context().display;
    if (display.driver && display.driver->takes_buffer())
        return display.name_pointer;
    return display.name.c_str();
}

} // namespace fotrel

void RiDisplayV(const char *name, const char *type, const char *mode, const RiParam *params)
{
    fotrel::RenderContext &context = fotrel::render_context();
    fotrel::DisplayState &display = context.display;

    // A preview always goes to memory, one sample per pixel.
    const bool preview = context.mode_name == "pri";
    if (preview)
        type = "mem";
    display.type = type ? type : "";
    display.setup.mode = mode ? mode : "";

    const fotrel::DisplayFactory factory = fotrel::find_display(type);
    if (factory) {
        fotrel::DisplaySetup setup;
        setup.mode = display.setup.mode;
        ParamList own(params);
        std::unique_ptr<fotrel::DisplayDriver> driver = factory(setup, own);
        display.setup = std::move(setup);
        display.driver = std::move(driver);
    }

    // The name: a memory display's buffer is kept as given (an unknown type that leaves a
    // memory display in place keeps its buffer too); anything else is a file name.
    if (display.driver && display.driver->takes_buffer()) {
        if (factory) {
            display.name.clear();
            display.name_pointer = name;
        }
    } else {
        display.name = name ? name : "";
        display.name_pointer = nullptr;
    }

    fotrel::read_shared_params(params, display);

    if (preview) {
        fotrel::Options &options = context.options;
        options.pixel_step_x = options.pixel_step_y = 1;
        options.samples_min = options.samples_max = 1;
    }
}

void RiDisplay(const char *name, const char *type, const char *mode, ...)
{
    va_list args;
    va_start(args, mode);
    const std::vector<RiParam> pairs = ri_pack_params(args);
    va_end(args);
    RiDisplayV(name, type, mode, pairs.data());
}
