// The display types RiDisplay knows, in the order they are searched.
#include "render/display/display_kinds.h"

#include <cstring>

namespace fotrel {

namespace {

struct DisplayKind {
    const char *name;
    DisplayFactory factory;
};

// The search stops at the first match, so a repeated name would hide the later row. Two names may
// share a factory, as "framebuffer" and "kelvane" do.
constexpr DisplayKind DisplayDriverTable[] = {
    {"framebuffer", make_frame_buffer_display},
    {"file", make_file_display},
    {"kelvane", make_frame_buffer_display},
    {"superframe", make_superframe_display},
    {"window", make_window_display},
    {"fwindow", make_file_window_display},
    {"mem", make_mem_display},
};

} // namespace

DisplayFactory find_display(const char *type)
{
    // strcmp needs a real string, so null is answered before the search.
    if (!type)
        return nullptr;
    // The comparison is exact and case-sensitive: "File" finds nothing.
    for (const DisplayKind &kind : DisplayDriverTable)
        if (std::strcmp(kind.name, type) == 0)
            return kind.factory;
    return nullptr;
}

} // namespace fotrel
