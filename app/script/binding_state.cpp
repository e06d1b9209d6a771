// What the binding remembers between built-in calls. The renderer keeps one render context in
// static storage and its handles live until its next RiBegin; this record mirrors that one
// context, so it lives once too and is emptied whenever the renderer releases its blocks.
#include "binding_internal.h"

#include "fotrel/frame.h"

#include <cstring>
#include <unordered_map>

namespace script {

namespace {

struct BindingState {
    std::unordered_map<const void *, HandleKind> handles;
    DisplayRecord display;
    bool world_ended = false;
    bool preview = false;
    bool seam_error = false;
};

BindingState &state()
{
    static BindingState instance;
    return instance;
}

} // namespace

const DisplayRecord &display_record() { return state().display; }
bool world_ended() { return state().world_ended; }
void clear_world_ended() { state().world_ended = false; }

void reset_binding()
{
    BindingState &s = state();
    s.handles.clear();
    s.display = DisplayRecord{};
    s.world_ended = false;
    s.preview = false;
    s.seam_error = false;
}

namespace binding {

void remember(void *handle, HandleKind kind)
{
    if (handle)
        state().handles[handle] = kind;
}

bool known(const void *handle, KindSet kinds)
{
    const auto &handles = state().handles;
    const auto it = handles.find(handle);
    return it != handles.end() && (kinds & kind_bit(it->second)) != 0;
}

DisplayRecord &display() { return state().display; }
void set_world_ended() { state().world_ended = true; }

void begin_render(const char *mode)
{
    reset_binding();
    // The renderer compares the mode name exactly.
    state().preview = mode && std::strcmp(mode, "pri") == 0;
    RiBegin(mode);
}

bool preview_mode() { return state().preview; }
void raise_seam_error() { state().seam_error = true; }

bool take_seam_error()
{
    const bool raised = state().seam_error;
    state().seam_error = false;
    return raised;
}

} // namespace binding

} // namespace script
